// The operating system's clocks: the local time of day for Console::clock, and the
// monotonic clock for tone timing and sleeping.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "console/devices.h"

namespace nova {

// The time of day is the wall clock shifted into the local day. The shift is learnt from the
// time zone once and then kept for as long as it cannot change: up to the next hour of the
// local day (midnight, and the hour at which summer time starts or ends, are such hours), and
// to the very second where a change inside that hour comes sooner. A wall clock set to another
// time, or a changed TZ, has it learnt anew at the next reading.
class SystemClock : public Clock {
 public:
  std::int32_t hundredthsOfDay() override;
  std::int64_t microsToNextHundredth() override;
  std::int64_t microsToHundredth(std::int32_t hundredth) override;
  std::int64_t monotonicMicros() override;
  void sleepUntil(std::int64_t when) override;

 protected:
  // Where the time of day comes from: the wall clock (CLOCK_REALTIME) and the local time of
  // one of its seconds (localtime_r); a test puts its own.
  virtual timespec wallClock();
  virtual std::tm localTime(std::time_t second);

 private:
  std::int64_t microsOfDay();
  // The local second of the day at `second`: what localTime gives, its leap second 60 included.
  std::int64_t localSecondOfDay(std::time_t second);
  // The local day around the wall clock's `second`, kept from `second` on for as long as it
  // cannot change.
  void learnDay(std::time_t second);
  // Whether TZ says something else than when the day was last learnt.
  bool zoneChanged();

  // From the wall clock's second learntFrom_ up to, not including, learntUntil_, the local
  // second of the day is daySecondThen_ plus the seconds since learntFrom_. Empty at first.
  std::time_t learntFrom_ = 0;
  std::time_t learntUntil_ = 0;
  std::int64_t daySecondThen_ = 0;
  bool zoneSet_ = false;
  std::string zone_;
};

}  // namespace nova
