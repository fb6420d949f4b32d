/*
 * Narrows extended values to single precision and turns what cannot be represented or computed
 * into an empty optional or a fault.
 */
#include "console/single.h"

#include <cfloat>
#include <cmath>

#include "console/fault.h"

namespace nova {

std::optional<float> toSingleIfFits(Extended value) {
  using std::isnan;
  if (isnan(value)) return std::nullopt;
  const auto rounded = static_cast<float>(value);
  // Tested after narrowing: 1e39 is finite in extended precision but becomes infinity in single,
  // whose largest value is about 3.4e38.
  if (std::isinf(rounded)) return std::nullopt;
  return rounded;
}

float toSingleChecked(Extended value) {
  const auto stored = toSingleIfFits(value);
  if (!stored) raise(FaultKind::Overflow);
  return *stored;
}

Extended floorOf(Extended x) {
  using std::floor;
  return floor(x);
}

Extended divide(Extended x, Extended y) {
  if (y == 0) raise(FaultKind::DivisionByZero);
  return x / y;
}

Extended squareRoot(Extended x) {
  if (x < 0) raise(FaultKind::Overflow);
  return squareRootOf(x);
}

}  // namespace nova
