/*
 * Compares the real clock with the system's own time, leaving room for the delay between two
 * readings.
 */
#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace nova {
namespace {

// Sets TZ for the scope of a test and puts the old value back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was unset, which is not the same as set to an empty string.
  std::optional<std::string> old_;
};

// Distance between two readings on the 24-hour circle, in hundredths.
int circularDistance(int a, int b) {
  const int day = 8'640'000;
  const int d = std::abs(a - b) % day;
  // The shorter way round: 8,639,900 and 100 are 200 apart across midnight.
  return d < day - d ? d : day - d;
}

TEST(SystemClock, TimeOfDayIsLocal) {
  SystemClock clock;
  // POSIX zone strings count hours west of UTC, so "UTC-3" is three hours ahead.
  for (const auto& [zone, offsetHours] : {std::pair{"UTC", 0}, {"UTC-3", 3}, {"UTC+10", -10}}) {
    SCOPED_TRACE(zone);
    TimeZone tz(zone);
    const std::time_t now = std::time(nullptr);
    const long long expected = ((now + offsetHours * 3600LL) % 86400 + 86400) % 86400 * 100;
    const int reading = clock.hundredthsOfDay();
    EXPECT_GE(reading, 0);
    EXPECT_LT(reading, 8'640'000);
    // The expected value has whole seconds only, so a correct reading can already be 99 hundredths
    // above it.
    EXPECT_LE(circularDistance(reading, static_cast<int>(expected)), 200);
  }
}

TEST(SystemClock, NextHundredthIsWithinOneHundredth) {
  SystemClock clock;
  const auto micros = clock.microsToNextHundredth();
  EXPECT_GE(micros, 1);
  EXPECT_LE(micros, 10'000);
}

TEST(SystemClock, SleepUntilDoesNotWakeEarly) {
  SystemClock clock;
  const auto start = clock.monotonicMicros();
  clock.sleepUntil(start + 3'000);
  EXPECT_GE(clock.monotonicMicros(), start + 3'000);
}

}  // namespace
}  // namespace nova
