// Key polling, the clock, tones, the random source, and the error procedure.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "console/console.h"
#include "console/keys.h"
#include "console/single.h"
#include "console/time_of_day.h"
#include "game/key_click.h"
#include "game/waits.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova {
namespace {

using test::Headless;
using test::rowOf;

// In microseconds, the unit the headless clock starts from and advances by. The LL keeps the
// product in 64 bits: 23 hours are 82,800,000,000, too many for 32.
constexpr std::int64_t hour = 3600LL * 1000000;

TEST(PollKey, ReturnsWaitingKeysInOrderAndEmptyWhenNone) {
  Headless h;
  EXPECT_EQ(h.console.pollKey(), "");
  // The braces matter: they build a two-character text, NUL then code 59, while parentheses would
  // ask for zero copies of a character and give an empty text.
  h.terminal.type({"a", std::string{'\0', 59}, "\x1b"});
  EXPECT_EQ(h.console.pollKey(), "a");
  EXPECT_EQ(h.console.pollKey(), std::string({'\0', 59}));
  EXPECT_EQ(h.console.pollKey(), "\x1b");
  EXPECT_EQ(h.console.pollKey(), "");
  h.terminal.type({keys::ctrlBreak});
  EXPECT_EQ(h.console.pollKey(), "") << "Ctrl+Break alone gives the empty text";
  EXPECT_EQ(h.clock.now(), 0) << "polling never waits";
}

TEST(Clock, ReadsSecondsSinceMidnightInHundredths) {
  Headless h(23 * hour + 59 * 60 * 1000000LL + 59'995'000);  // 23:59:59.995
  EXPECT_FLOAT_EQ(h.console.clock(), 86399.99f);
  // Now 5 ms past midnight, which must read as 0. Before it, singles are 1/128 s apart, so
  // 86399.99 is only the nearest one.
  h.clock.advance(10'000);
  EXPECT_FLOAT_EQ(h.console.clock(), 0.0f);
  Headless noon;
  noon.clock.advance(1'230'000);
  EXPECT_FLOAT_EQ(noon.console.clock(), 43201.23f);
}

// The quick quotient the clock and the waits take, against the game's rule at every hundredth
// of the day: the hundredths over 100 in extended precision, rounded to single.
TEST(Clock, EveryHundredthOfTheDayReadsAsItsExtendedQuotient) {
  int differ = 0;
  std::int32_t first = -1;
  for (std::int32_t h = 0; h < hundredthsPerDay; ++h) {
    if (clockReading(h) != toSingleChecked(static_cast<Extended>(h) / 100)) {
      if (differ++ == 0) first = h;
    }
  }
  EXPECT_EQ(differ, 0) << "first at " << first << " hundredths";
}

TEST(WaitSeconds, LastsTheSameAcrossMidnight) {
  // The second start is 23:59:58, so the wait ends at 00:00:03, after the clock's reading has
  // dropped back to 0.
  for (std::int64_t start : {std::int64_t{12 * hour}, std::int64_t{23 * hour + 59 * 60 * 1000000LL + 58000000}}) {
    SCOPED_TRACE(start);
    Headless h(start);
    waitSeconds(h.console, 5);
    EXPECT_NEAR(h.clock.elapsedSeconds(), 5.0, 0.011);
  }
}

// Where a busy loop that reads the clock at every hundredth from `start` on sees `seconds`
// elapsed since its first reading, in microseconds on the virtual clock.
std::int64_t busyWaitEnd(std::int64_t start, float seconds) {
  Headless h(start);
  const float mark = h.console.clock();
  for (;;) {
    Extended now = h.console.clock();
    if (now < mark) now += 86400;
    if (now - mark >= seconds) return h.clock.now();
    h.clock.advance(h.clock.microsToNextHundredth());
  }
}

// Wherever in the day a wait runs, however coarse single precision holds the clock there,
// its one sleep ends it at the first reading a busy loop would end it at.
TEST(WaitSeconds, SleepsOnceUntilTheReadingThatEndsIt) {
  const std::int64_t second = 1'000'000;
  const std::int64_t starts[] = {
      3'456,                                   // 00:00:00.003456, held to 2^-24 s and finer
      1 * hour + 7'777,                        // 01:00, to 2^-12 s
      9 * hour + 367 * second + 990'000,       // 09:06:07.99, the last hundredths held to 2^-9 s
      10 * hour + 4'321,                       // 10:00, to 2^-8 s
      18 * hour + 735 * second + 950'001,      // 18:12:15.95, just before 65,536 s
      20 * hour + 6'000,                       // 20:00, to 2^-7 s
      23 * hour + 3599 * second + 900'000,     // 23:59:59.90: the waits span midnight
      23 * hour + 3595 * second + 2'500,       // 23:59:55.0025
      23 * hour + 3599 * second + 995'000,     // 23:59:59.995
  };
  for (const std::int64_t start : starts) {
    for (const float seconds : {0.1f, 0.125f, 0.5f, 1.5f, 5.0f, 7.0f}) {
      SCOPED_TRACE(std::to_string(start) + " us of the day, a wait of " + std::to_string(seconds) + " s");
      Headless h(start);
      waitSeconds(h.console, seconds);
      EXPECT_EQ(h.clock.now(), busyWaitEnd(start, seconds));
      EXPECT_EQ(h.terminal.sleeps(), 1);
    }
  }
}

// A wall clock set to another time between the reading and the sleep: the sleep would
// otherwise run until the clock came round to the hundredth it was waiting for, up to a day.
// The next reading ends the wait, as a busy loop's would (a reading below the mark counts as
// one of the next day).
TEST(WaitSeconds, EndsAtTheNextReadingWhenTheClockIsSetMeanwhile) {
  for (const std::int64_t by : {-hour, std::int64_t{-20'000}, 30 * std::int64_t{1'000'000}, hour}) {
    SCOPED_TRACE(std::to_string(by) + " us");
    Headless h;
    h.terminal.setDeadline(60);
    bool set = false;
    h.terminal.onPresent([&](const Screen&, CursorShape) {
      if (!set) h.clock.setTimeOfDayBy(by);
      set = true;
    });
    waitSeconds(h.console, 5);
    EXPECT_EQ(h.clock.now(), 0) << "no sleep";
  }
}

// The first wait ends at 0.1 s, before the key arrives at 1.0 s, and the second at 2.1 s, after
// it. That makes about 210 hundredths, under the limit of 300 presents.
TEST(WaitSeconds, ReadsNoKeysAndSleepsInIdle) {
  Headless h;
  h.terminal.typeAt(1.0, {"k"});
  waitSeconds(h.console, 0.1f);
  EXPECT_NEAR(h.clock.elapsedSeconds(), 0.1, 0.011);
  waitSeconds(h.console, 2);
  EXPECT_EQ(h.console.pollKey(), "k") << "a key pressed during a wait stays pending";
  EXPECT_LT(h.terminal.presents(), 300) << "one idle per hundredth at most";
}

TEST(Tone, EachToneWaitsForThePreviousOne) {
  Headless h;
  h.console.tone(300, 0.5f);
  EXPECT_EQ(h.clock.now(), 0) << "the first tone returns at once";
  h.console.tone(300, 0.5f);
  EXPECT_EQ(h.clock.now(), 27'000) << "0.5 ticks are 11 units, 27 ms";
  ASSERT_EQ(h.speaker.tones.size(), 2u);
  EXPECT_EQ(h.speaker.tones[1].start, 27'000);
  EXPECT_EQ(h.speaker.tones[1].duration, 27'000) << "still sounding when the call returns";
}

TEST(Tone, TooShortPlaysNothingAndZeroStops) {
  Headless h;
  h.console.tone(300, 0.02f);  // 0.44 units round to 0
  EXPECT_TRUE(h.speaker.tones.empty());
  h.console.tone(300, 1);
  h.console.tone(300, 0);
  EXPECT_EQ(h.speaker.stops, 1);
  // The one-tick tone would have held this call back for 55 ms had the zero length not ended it.
  h.console.tone(250, 1);
  EXPECT_EQ(h.clock.now(), 0) << "a stopped tone is not waited for";
}

// A tick is 22 units, and the lengths fit 400.4 units a second (22 times 18.2) rounded to whole
// milliseconds: 1 tick is 22 units, 54.9 ms, so 55. 3000 ticks would be 66000 units and meet the
// cap.
TEST(Tone, UnitsRoundHalvesToEvenAndDurationsFollow) {
  // 0.75 ticks are 16.5 units, which round to 16 (40 ms), not 17 (42 ms); 0.25 ticks are
  // 5.5 units, rounding to 6 (15 ms). Beyond 65535 units the length stays at 65535.
  const std::pair<float, std::int64_t> cases[] = {{0.01f, 0},       {0.25f, 15'000},    {0.75f, 40'000},
                                                  {1, 55'000},      {18.2f, 999'000},   {3000, 163'674'000},
                                                  {65535, 163'674'000}};
  for (auto [ticks, micros] : cases) {
    SCOPED_TRACE(ticks);
    Headless h;
    h.console.tone(440, ticks);
    if (micros == 0) {
      EXPECT_TRUE(h.speaker.tones.empty());
    } else {
      ASSERT_EQ(h.speaker.tones.size(), 1u);
      EXPECT_EQ(h.speaker.tones[0].duration, micros);
    }
  }
}

TEST(KeyClick, IsThreeTonesBackToBack) {
  Headless h;
  keyClick(h.console);
  ASSERT_EQ(h.speaker.tones.size(), 3u);
  EXPECT_EQ(h.speaker.tones[0].frequency, 300);
  EXPECT_EQ(h.speaker.tones[1].frequency, 250);
  EXPECT_EQ(h.speaker.tones[2].frequency, 200);
  EXPECT_EQ(h.speaker.tones[2].start, h.speaker.tones[1].start + h.speaker.tones[1].duration);
  // The 54 ms are the first two tones: the third call waits for both but not for its own.
  EXPECT_EQ(h.clock.now(), 54'000) << "returns while the last tone sounds";
}

// A positive argument steps the generator whatever its size, and 0 repeats the last value. A value
// is the 24-bit seed over 2^24: 11837123 / 16777216 is 0.7055475.
TEST(Random, FirstValuesRepeatAndReseed) {
  Headless h;
  EXPECT_FLOAT_EQ(h.console.random(1), 0.7055475f);
  EXPECT_EQ(h.console.randomSource().seed(), 11837123u);
  EXPECT_FLOAT_EQ(h.console.random(10), 0.5334240f);
  EXPECT_FLOAT_EQ(h.console.random(0), 0.5334240f);
  EXPECT_FLOAT_EQ(h.console.random(1), 0.5795186f);
  EXPECT_EQ(h.console.randomSource().seed(), 9722709u);

  // Reseeding keeps bits 0-7 and puts the XOR of the double's two high words in bits 8-23.
  const std::uint32_t low = h.console.randomSource().seed() & 0xFF;
  h.console.seedRandom(43200.0);  // 0x40E5180000000000: words 0x40E5 and 0x1800
  // The seed before was 9722709, or 0x945B55, so low is 0x55. The XOR gives 0x58E5 and the new
  // seed is 0x58E555.
  EXPECT_EQ(h.console.randomSource().seed(), ((0x40E5u ^ 0x1800u) << 8) | low);
  EXPECT_FLOAT_EQ(h.console.random(0), static_cast<float>(h.console.randomSource().seed()) / 16777216.0f);
}

TEST(Random, NegativeArgumentReseedsFromItsBits) {
  RandomSource source;
  const float x = -1.0f;  // 0xBF800000
  source.next(x);
  const std::uint32_t b = 0xBF800000u;
  // The low 24 bits, 0x800000, plus the top byte, 0xBF, give 0x8000BF. The call then takes one
  // ordinary generator step from there, in 64 bits because the product outgrows 32.
  const std::uint32_t seeded = ((b % (1u << 24)) + (b >> 24)) % (1u << 24);
  EXPECT_EQ(source.seed(), static_cast<std::uint32_t>((static_cast<std::uint64_t>(seeded) * 16598013u + 12820163u) % (1u << 24)));
}

TEST(Numbers, FloorStoreAndFaults) {
  // Floors go toward minus infinity; cutting off the fraction would give 0 here and -2 for -2.5.
  EXPECT_EQ(floorOf(-0.5L), -1);
  EXPECT_EQ(floorOf(2.999L), 2);
  EXPECT_EQ(floorOf(-2.5L), -3);
  // Engine trouble from 10: extended intermediates, stored to single each time.
  float v = 10;
  const float expected[] = {8.5f, 7.15f, 5.935f};
  for (float want : expected) {
    // Each round loses a tenth and then a half: 10 - 1 - 0.5 is 8.5, and 8.5 - 0.85 - 0.5 is 7.15.
    v = toSingleChecked(v - static_cast<Extended>(v) / 10 - 0.5L);
    EXPECT_FLOAT_EQ(v, want);
  }
  // The largest single is about 3.403e38, so 1e39 is out of range and 3.4e38 just fits.
  EXPECT_THROW(toSingleChecked(1e39L), Fault);
  EXPECT_FALSE(toSingleIfFits(-1e39L));
  EXPECT_TRUE(toSingleIfFits(3.4e38L));
  EXPECT_THROW(divide(1, 0), Fault);
  EXPECT_THROW(squareRoot(-1), Fault);
}

TEST(ValueOf, RaisesWhatTheCheckedFormOnlyRefuses) {
  Headless h;
  struct Case {
    const char* text;
    std::optional<FaultKind> fault;
    double value;
  };
  // Leading blanks are skipped and reading stops at the first character that cannot belong to the
  // number, so xyz is ignored. A % is accepted after 12 but not after a fraction, and 1E400 is
  // beyond a double.
  const Case cases[] = {{"  -1.5e2xyz", std::nullopt, -150}, {"12%", std::nullopt, 12},
                        {"1E400", FaultKind::Overflow, 0}, {"1.5%", FaultKind::TypeMismatch, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.fault) {
      EXPECT_EQ(h.console.valueOf(c.text), c.value);
      EXPECT_EQ(h.console.checkedValueOf(c.text), c.value);
      continue;
    }
    try {
      h.console.valueOf(c.text);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.kind, *c.fault);
    }
    EXPECT_EQ(h.console.checkedValueOf(c.text), std::nullopt);
  }
}

TEST(ErrorProcedure, WritesTheMessageAndWhereThenWaitsForAKey) {
  Headless h;
  h.console.setLocation("Distribution");
  h.console.print("half a line");
  h.terminal.type({"x"});  // typed before: discarded
  h.terminal.typeAt(2.0, {"k"});
  const int status = h.runToExit([&] { h.console.fail(FaultKind::Overflow); });
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(test::screenMatches(h.console.screen(),
                                  {"half a line", "Overflow in Distribution", "Hit any key to return to system"}));
  EXPECT_EQ(h.console.screen().cursorRow(), 4);
  // Only the key at 2.0 s may end the wait; had the earlier x counted, the run would have ended at
  // once.
  EXPECT_GE(h.clock.elapsedSeconds(), 2.0);
  EXPECT_GE(h.speaker.stops, 1);
}

TEST(End, StopsTheToneAndExitsWithZeroKeepingTheScreen) {
  Headless h;
  h.console.print("last words");
  h.console.tone(300, 5);
  EXPECT_EQ(h.runToExit([&] { h.console.end(); }), 0);
  // Five ticks are about 275 ms, so the tone is still sounding when end is called.
  EXPECT_EQ(h.speaker.stops, 1);
  EXPECT_EQ(rowOf(h.console.screen(), 1), "last words");
}

}  // namespace
}  // namespace nova
