#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The system clock on a wall clock the test sets, counting the local times it asks for.
class SetClock : public SystemClock {
 public:
  void set(std::time_t second, long nanos = 0) { now_ = {second, nanos}; }
  int conversions = 0;

 protected:
  timespec wallClock() override { return now_; }
  std::tm localTime(std::time_t second) override {
    ++conversions;
    return SystemClock::localTime(second);
  }

 private:
  timespec now_{};
};

// The hundredths of day as localtime_r gives them for that moment, the last hundredth of the
// day at most (a leap second's).
int localHundredths(std::time_t second, long nanos) {
  std::tm local{};
  localtime_r(&second, &local);
  const long long hundredths = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 100 + nanos / 10'000'000;
  return static_cast<int>(std::min(hundredths, 8'639'999LL));
}

// Around midnight and the changes of the local day's shift, every reading as localtime_r has
// it: each case's day is learnt half an hour before, then read every 0.07 s across the moment.
TEST(SystemClock, ReadingsStayExactAcrossMidnightAndTheChangesOfTheZone) {
  struct Case {
    const char* zone;
    std::time_t moment;  // the wall clock's second at which the local day jumps
    const char* what;
  };
  const Case cases[] = {
      {"Europe/London", 1711846800, "summer time starts: 01:00 GMT is 02:00 BST"},
      {"Europe/London", 1729990800, "summer time ends: 02:00 BST is 01:00 GMT"},
      {"Europe/London", 1719874800, "midnight in summer time"},
      {"America/St_Johns", 1268537460, "summer time started at one minute past midnight"},
      {"Australia/Lord_Howe", 1712415600, "half an hour back at 02:00"},
      {"Asia/Kathmandu", 1719771300, "midnight at UTC+05:45"},
      {"right/UTC", 1483228826, "a leap second, 23:59:60"},
      {"UTC", 1719792000, "midnight"},
      {"XST0XDT,M3.5.0/1,M3.5.0/23", 1711846800, "summer time from 01:00 to 23:00 of one day"},
      {"XST0XDT,M3.5.0/1,M3.5.0/23", 1711922400, "and its end, the same day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + ": " + c.what);
    TimeZone tz(c.zone);
    SetClock clock;
    clock.set(c.moment - 1800);
    EXPECT_EQ(clock.hundredthsOfDay(), localHundredths(c.moment - 1800, 0));
    for (long step = 0; step < 100; ++step) {
      const long long nanos = (c.moment - 3) * 1'000'000'000LL + step * 70'000'000LL;
      const std::time_t second = static_cast<std::time_t>(nanos / 1'000'000'000);
      clock.set(second, static_cast<long>(nanos % 1'000'000'000));
      ASSERT_EQ(clock.hundredthsOfDay(), localHundredths(second, static_cast<long>(nanos % 1'000'000'000)))
          << "at " << second << " + " << nanos % 1'000'000'000 << " ns";
    }
  }
}

// A whole local day read every 7 s, summer time starting or ending in it: every reading exact,
// and the local time asked for a couple of times an hour, not at every reading.
TEST(SystemClock, AsksForTheLocalTimeAboutOnceAnHourAllDay) {
  struct Day {
    const char* zone;
    std::time_t midnight;
    int hours;
  };
  const Day days[] = {
      {"Europe/London", 1711843200, 23},  // 2024-03-31, summer time starts
      {"Europe/London", 1729983600, 25},  // 2024-10-27, summer time ends
      {"Australia/Lord_Howe", 1712408400, 24},  // 2024-04-07 (UTC+11), half an hour back at 02:00
      {"UTC", 1719792000, 24},
  };
  for (const Day& d : days) {
    SCOPED_TRACE(d.zone + std::string(" from ") + std::to_string(d.midnight));
    TimeZone tz(d.zone);
    SetClock clock;
    int readings = 0;
    for (std::time_t second = d.midnight; second < d.midnight + d.hours * 3600; second += 7, ++readings) {
      clock.set(second, 125'000'000);
      ASSERT_EQ(clock.hundredthsOfDay(), localHundredths(second, 125'000'000)) << "at " << second;
    }
    EXPECT_GT(readings, 11'000);
    EXPECT_LE(clock.conversions, 3 * (d.hours + 1)) << readings << " readings";
  }
}

TEST(SystemClock, FollowsAWallClockSetToAnotherTimeAndAChangedZone) {
  TimeZone london("Europe/London");
  SetClock clock;
  const std::time_t noon = 1719831600;  // 2024-07-01 12:00 BST
  clock.set(noon);
  EXPECT_EQ(clock.hundredthsOfDay(), 12 * 360'000);
  for (const std::time_t set : {noon - 7 * 3600 - 1, noon + 3 * 86400 + 60, noon + 30}) {
    clock.set(set, 250'000'000);
    EXPECT_EQ(clock.hundredthsOfDay(), localHundredths(set, 250'000'000)) << "set to " << set;
  }
  // TZ changed without tzset, which localtime_r would otherwise not notice (the scope's
  // TimeZone puts back the old zone and tzset afterwards).
  setenv("TZ", "Asia/Tokyo", 1);
  EXPECT_EQ(clock.hundredthsOfDay(), (20 * 3600 + 30) * 100 + 25) << "12:00:30 BST is 20:00:30 in Tokyo";
  setenv("TZ", "Europe/London", 1);
  EXPECT_EQ(clock.hundredthsOfDay(), (12 * 3600 + 30) * 100 + 25) << "and back in London";
}

TEST(SystemClock, TimeToAHundredthGoesRoundTheDay) {
  TimeZone tz("UTC");
  SetClock clock;
  const std::time_t midnight = 1719792000;
  clock.set(midnight - 1, 995'000'000);  // 23:59:59.995
  EXPECT_EQ(clock.microsToHundredth(8'639'999), 0) << "while it reads it";
  EXPECT_EQ(clock.microsToHundredth(0), 5'000);
  EXPECT_EQ(clock.microsToHundredth(13), 135'000);
  EXPECT_EQ(clock.microsToHundredth(8'639'998), 86'400'000'000 - 15'000) << "passed: tomorrow";
  EXPECT_EQ(clock.microsToNextHundredth(), 5'000);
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
