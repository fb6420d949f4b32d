#include "platform/system_clock.h"

#include <cerrno>
#include <ctime>

#include "platform/process_io.h"

namespace nova {

namespace {

// Microseconds since local midnight, from the real-time clock and the local time zone.
std::int64_t microsOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const std::int64_t seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  return seconds * 1'000'000 + now.tv_nsec / 1000;
}

}  // namespace

std::int32_t SystemClock::hundredthsOfDay() {
  // A leap second (tm_sec 60) must not run past the last hundredth of the day.
  const std::int64_t hundredths = microsOfDay() / 10'000;
  return static_cast<std::int32_t>(hundredths < 8'640'000 ? hundredths : 8'639'999);
}

std::int64_t SystemClock::microsToNextHundredth() { return 10'000 - microsOfDay() % 10'000; }

std::int64_t SystemClock::monotonicMicros() { return nova::monotonicMicros(); }

void SystemClock::sleepUntil(std::int64_t when) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(when / 1'000'000);
  until.tv_nsec = static_cast<long>(when % 1'000'000) * 1000;
  // A signal cuts the sleep short; the wait goes on to the same point.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace nova
