// The operating system's clocks: the local time of day for Console::clock, and the
// monotonic clock for tone timing and sleeping.
#pragma once

#include <cstdint>

#include "console/devices.h"

namespace nova {

class SystemClock : public Clock {
 public:
  std::int32_t hundredthsOfDay() override;
  std::int64_t microsToNextHundredth() override;
  std::int64_t monotonicMicros() override;
  void sleepUntil(std::int64_t when) override;
};

}  // namespace nova
