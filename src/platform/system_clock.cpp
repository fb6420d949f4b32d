#include "platform/system_clock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/time_of_day.h"
#include "platform/process_io.h"

namespace nova {

namespace {
constexpr std::int64_t secondsPerHour = 3600;
}  // namespace

timespec SystemClock::wallClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

std::tm SystemClock::localTime(std::time_t second) {
  std::tm local{};
  localtime_r(&second, &local);
  return local;
}

std::int64_t SystemClock::localSecondOfDay(std::time_t second) {
  const std::tm local = localTime(second);
  return (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
}

bool SystemClock::zoneChanged() {
  const char* zone = std::getenv("TZ");
  if (zone == nullptr) return zoneSet_;
  return !zoneSet_ || std::strcmp(zone, zone_.c_str()) != 0;
}

void SystemClock::learnDay(std::time_t second) {
  if (zoneChanged()) {
    const char* zone = std::getenv("TZ");
    zoneSet_ = zone != nullptr;
    zone_ = zoneSet_ ? zone : "";
    // localtime_r takes a changed TZ only after tzset.
    tzset();
  }
  learntFrom_ = second;
  daySecondThen_ = localSecondOfDay(second);
  // Up to the next hour of the local day at most; where the last second before it is not
  // where the day was going, the shift changes inside the hour: at the first second that
  // is not, found by halving.
  std::time_t until = second + static_cast<std::time_t>(secondsPerHour - daySecondThen_ % secondsPerHour);
  const auto kept = [&](std::time_t at) { return localSecondOfDay(at) == daySecondThen_ + (at - second); };
  if (!kept(until - 1)) {
    std::time_t keeps = second;  // the day goes on as learnt up to here
    std::time_t fails = until - 1;
    while (fails - keeps > 1) {
      const std::time_t middle = keeps + (fails - keeps) / 2;
      (kept(middle) ? keeps : fails) = middle;
    }
    until = fails;
  }
  learntUntil_ = until;
}

std::int64_t SystemClock::microsOfDay() {
  const timespec now = wallClock();
  if (now.tv_sec < learntFrom_ || now.tv_sec >= learntUntil_ || zoneChanged()) learnDay(now.tv_sec);
  const std::int64_t second = daySecondThen_ + (now.tv_sec - learntFrom_);
  return second * 1'000'000 + now.tv_nsec / 1000;
}

std::int32_t SystemClock::hundredthsOfDay() {
  // A leap second (tm_sec 60) must not run past the last hundredth of the day.
  const std::int64_t hundredths = microsOfDay() / microsPerHundredth;
  return static_cast<std::int32_t>(hundredths < hundredthsPerDay ? hundredths : hundredthsPerDay - 1);
}

std::int64_t SystemClock::microsToNextHundredth() {
  return microsPerHundredth - microsOfDay() % microsPerHundredth;
}

std::int64_t SystemClock::microsToHundredth(std::int32_t hundredth) {
  const std::int64_t micros = microsOfDay();
  return microsUntilHundredth(micros < microsPerDay ? micros : microsPerDay - 1, hundredth);
}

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
