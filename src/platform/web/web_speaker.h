// The browser's speaker: each tone goes to the page, which schedules a Web Audio square wave at
// the tone's own start and stop on the timeline (with the synthesiser's short ramps), or only
// notes it when sound is off or not started yet.
#pragma once

#include <cstdint>

#include "console/devices.h"

namespace nova {

class WebSpeaker : public Speaker {
 public:
  void play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) override;
  void stop() override;
};

}  // namespace nova
