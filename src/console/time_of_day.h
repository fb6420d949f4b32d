// The time-of-day clock as the game reads it: a count of hundredths since midnight turned into
// single-precision seconds, the elapsed time between two readings as the waits measure it, and
// the arithmetic that lets a wait sleep until the first reading that ends it. Single precision
// holds the reading to 2^-9 s from 16,384 s of the day on, 2^-8 s from 32,768 s and 2^-7 s
// from 65,536 s (finer before), so a reading lies up to half that off the hundredth it shows.
#pragma once

#include <cstdint>
#include <optional>

#include "console/extended.h"

namespace nova {

constexpr std::int32_t hundredthsPerDay = 8'640'000;
constexpr std::int64_t microsPerHundredth = 10'000;
constexpr std::int64_t microsPerDay = std::int64_t{hundredthsPerDay} * microsPerHundredth;

// Console::clock's reading of `hundredths` since midnight: the hundredths over 100, rounded to
// single precision. The quotient rounded to double first rounds to the same single as the
// exact quotient (and as the extended one) at every hundredth of the day, a test checks them
// all, and it costs a waiting loop far less.
inline float clockReading(std::int32_t hundredths) {
  return static_cast<float>(static_cast<double>(hundredths) / 100);
}

// The time from the reading `mark` to the reading `now`: a reading below the mark is one of
// the next day, after the clock restarted at midnight.
inline Extended elapsedSince(float mark, float now) {
  Extended reading = now;
  if (reading < mark) reading += 86400;
  return reading - mark;
}

// The first count of hundredths after `from` (the last reading's), going on round the day,
// whose reading is at least `seconds` after `mark`; nothing when no reading within a day is.
std::optional<std::int32_t> firstHundredthElapsed(std::int32_t from, float mark, float seconds);

// The microseconds from `microsOfDay` until the clock first reads `hundredth`, going on round
// the day: 0 while it reads it.
std::int64_t microsUntilHundredth(std::int64_t microsOfDay, std::int32_t hundredth);

}  // namespace nova
