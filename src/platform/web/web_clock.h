// The browser's clocks: the local time of day (the page's Date) for Console::clock, and
// performance.now() as the monotonic timeline for tones and sleeping.
#pragma once

#include <cstdint>

#include "console/devices.h"

namespace nova {

class WebClock : public Clock {
 public:
  std::int32_t hundredthsOfDay() override;
  std::int64_t microsToNextHundredth() override;
  std::int64_t microsToHundredth(std::int32_t hundredth) override;
  std::int64_t monotonicMicros() override;
  // Suspends the game, the page going on, until the timeline reaches `when`.
  void sleepUntil(std::int64_t when) override;
};

}  // namespace nova
