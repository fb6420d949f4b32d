#include "console/time_of_day.h"

#include <algorithm>

namespace nova {

std::optional<std::int32_t> firstHundredthElapsed(std::int32_t from, float mark, float seconds) {
  // Two readings lie at most 2^-7 s (0.78 hundredths) off the time between their hundredths,
  // so the first hundredth that ends the wait is the whole of the hundredths still missing from
  // the last reading, or one or two more: the search takes those steps.
  const Extended missing = (seconds - elapsedSince(mark, clockReading(from))) * 100;
  if (!(missing < hundredthsPerDay)) return std::nullopt;
  const std::int32_t whole = missing > 0 ? static_cast<std::int32_t>(static_cast<double>(missing)) : 0;
  for (std::int32_t ahead = std::max(whole, 1); ahead <= whole + 2; ++ahead) {
    const std::int32_t hundredth = (from + ahead) % hundredthsPerDay;
    if (elapsedSince(mark, clockReading(hundredth)) >= seconds) return hundredth;
  }
  return std::nullopt;
}

std::int64_t microsUntilHundredth(std::int64_t microsOfDay, std::int32_t hundredth) {
  const std::int64_t start = hundredth * microsPerHundredth;
  if (microsOfDay >= start && microsOfDay < start + microsPerHundredth) return 0;
  // Both lie within the day: a hundredth passed is the next day's.
  return start > microsOfDay ? start - microsOfDay : start - microsOfDay + microsPerDay;
}

}  // namespace nova
