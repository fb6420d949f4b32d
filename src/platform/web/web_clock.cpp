#include "platform/web/web_clock.h"

#include <cmath>

#include "console/time_of_day.h"
#include "platform/web/page_bridge.h"

namespace nova {

namespace {

std::int64_t microsOfDay() {
  const auto micros = static_cast<std::int64_t>(novaJsMillisOfDay()) * 1000;
  // A leap second, or a clock step at the wrong moment, never runs past the last hundredth.
  return micros < microsPerDay ? micros : microsPerDay - 1;
}

}  // namespace

std::int32_t WebClock::hundredthsOfDay() { return static_cast<std::int32_t>(microsOfDay() / 10'000); }

std::int64_t WebClock::microsToNextHundredth() { return 10'000 - microsOfDay() % 10'000; }

// The page's millisecond only rounds the time down, so a wait ends at or just after the
// hundredth, never before: a wait on the clock wakes the page once.
std::int64_t WebClock::microsToHundredth(std::int32_t hundredth) {
  return microsUntilHundredth(microsOfDay(), hundredth);
}

std::int64_t WebClock::monotonicMicros() {
  return static_cast<std::int64_t>(std::floor(novaJsMonotonicMicros()));
}

void WebClock::sleepUntil(std::int64_t when) {
  // The page's timers never fire early, but its millisecond is coarser than the timeline.
  for (std::int64_t now = monotonicMicros(); now < when; now = monotonicMicros())
    novaJsSleep(static_cast<double>(when - now) / 1000);
}

}  // namespace nova
