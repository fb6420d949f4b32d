// A speaker that stays silent: the console keeps the tones' timing, nothing is heard.
#pragma once

#include <cstdint>

#include "console/devices.h"

namespace nova {

class SilentSpeaker : public Speaker {
 public:
  void play(int, std::int64_t, std::int64_t) override {}
  void stop() override {}
};

}  // namespace nova
