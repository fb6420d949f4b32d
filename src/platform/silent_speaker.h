// A speaker that stays silent: the console keeps the tones' timing, nothing is heard.
#pragma once

#include <cstdint>

#include "console/devices.h"

namespace nova {

class SilentSpeaker : public Speaker {
 public:
  void play(int /*frequency*/, std::int64_t /*startMicros*/, std::int64_t /*durationMicros*/) override {}
  void stop() override {}
};

}  // namespace nova
