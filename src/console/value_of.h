// The numeric value of a typed text: hex and octal forms, sign, digits, point,
// exponent, inner blanks skipped, a type mark after the number.
#pragma once

#include <optional>
#include <string_view>

#include "console/fault.h"

namespace nova {

struct TextValue {
  double value = 0;
  // Set when the text is beyond the double range (Overflow) or carries a type mark
  // that does not fit the number (TypeMismatch); value is then meaningless.
  std::optional<FaultKind> fault;
};

TextValue valueOfText(std::string_view text);

}  // namespace nova
