// valueOfText on any bytes: it never crashes, reports only the faults a text can have, and
// reads a plain decimal number as an independent reading of the same text (strtod) does.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/value_of.h"
#include "fuzz/fuzz_support.h"

namespace {

using nova::FaultKind;
using nova::fuzz::printable;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct PlainNumber {
  std::string forStrtod;  // the same number with D written as e
  int significantDigits;  // from the first non-zero digit of the mantissa to its last digit
};

// A plain decimal number, alone in the text after the leading blanks both readings skip: an
// optional sign, digits with at most one point, an optional exponent (E or D in either case,
// an optional sign, digits). No blanks inside, no type mark, no "&" forms.
std::optional<PlainNumber> plainNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  PlainNumber plain{"", 0};
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain.forStrtod += text[i++];
  bool point = false;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (isDigit(c)) {
      anyDigit = true;
      if (c != '0' || plain.significantDigits > 0) ++plain.significantDigits;
    } else {
      break;
    }
    plain.forStrtod += c;
  }
  if (!anyDigit) return std::nullopt;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    plain.forStrtod += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain.forStrtod += text[i++];
    while (i < text.size() && isDigit(text[i])) plain.forStrtod += text[i++];
  }
  if (i != text.size()) return std::nullopt;
  return plain;
}

// Rounded to single precision as a store would round it, with the range beyond it as infinity.
float single(double x) {
  if (std::fabs(x) > FLT_MAX) return x > 0 ? INFINITY : -INFINITY;
  return static_cast<float>(x);
}

std::string describe(std::string_view text, const nova::TextValue& got, double expected) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "value %.17g, expected %.17g", got.value, expected);
  return "text \"" + printable(text) + "\": " + numbers + (got.fault ? " (fault reported)" : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nova::TextValue got = nova::valueOfText(text);

  // A text can only be beyond the double range or carry a type mark that does not fit.
  FUZZ_CHECK(!got.fault || *got.fault == FaultKind::Overflow || *got.fault == FaultKind::TypeMismatch,
             "text \"" + printable(text) + "\"");
  if (got.fault == FaultKind::TypeMismatch) {
    FUZZ_CHECK(text.find_first_of("%&") != std::string_view::npos, "text \"" + printable(text) + "\"");
  }
  if (!got.fault) FUZZ_CHECK(std::isfinite(got.value), describe(text, got, 0));

  const auto plain = plainNumber(text);
  if (!plain) return 0;
  const double expected = std::strtod(plain->forStrtod.c_str(), nullptr);
  if (plain->significantDigits <= 18) {
    // Every digit counts, so both readings convert the same decimal value.
    FUZZ_CHECK(got.fault.has_value() == std::isinf(expected), describe(text, got, expected));
    if (!got.fault) FUZZ_CHECK(single(got.value) == single(expected), describe(text, got, expected));
  } else if (!got.fault && std::isfinite(expected)) {
    // Digits after the 18th count only for the magnitude: the value read is short of the text's
    // by less than one unit of the 18th digit (a relative 1e-17), and each side rounds to double
    // by at most half an ulp. Near a midpoint between two floats that may still tip the single
    // rounding, so the check is on the doubles.
    const double ulp = std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected);
    FUZZ_CHECK(std::fabs(got.value - expected) <= std::fabs(expected) * 1e-17 + 2 * ulp,
               describe(text, got, expected));
  }
  return 0;
}
