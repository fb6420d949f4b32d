// numberText for every finite float (each 4 input bytes, up to 8 of them, are one bit pattern).
// What is asserted:
//  1. the text has the number text form: a sign character ('-' exactly for a negative number),
//     then either the fixed form (digits, no 0 before the point, no trailing 0 after it) or the
//     exponent form (one digit, optionally a point and more digits, "E", a sign, two or three
//     digits), with at most 7 significant digits and no trailing zeros among them, and the
//     exponent form exactly where the fixed form does not apply;
//  2. its digits and their power of ten are the float's value rounded to 7 significant digits:
//     the exact decimal expansion rounded to 16 digits, then half up on the 8th digit;
//  3. so the text reads back (strtof) to the float nearest that 7-digit value, which is in
//     general not the float itself.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/number_text.h"
#include "fuzz/fuzz_support.h"

namespace {

using nova::fuzz::printable;

// A decimal D × 10^e with D written without trailing zeros ("0" for zero).
struct Decimal {
  std::string digits;
  int e = 0;
  bool operator==(const Decimal&) const = default;
};

std::string show(const Decimal& d) { return d.digits + "e" + std::to_string(d.e); }

Decimal stripped(std::string digits, int e) {
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++e;
  }
  return {digits, e};
}

// Adds one to the last digit of a digit string; "999" becomes "1000".
std::string plusOne(std::string digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return digits;
    }
    *it = '0';
  }
  return "1" + digits;
}

// |x| rounded to 7 significant digits by the form's rule, from the float's exact expansion.
Decimal roundedToSeven(float x) {
  if (x == 0) return {"0", 0};
  // A float's exact decimal expansion has at most 112 significant digits; 120 reach past them.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.119e", std::fabs(static_cast<double>(x)));
  std::string exact = std::string(1, buf[0]) + std::string(buf + 2, 119);
  int lead = std::atoi(std::strchr(buf, 'e') + 1);  // power of ten of the first digit

  // To 16 significant digits, to nearest, a tie to even.
  std::string sixteen = exact.substr(0, 16);
  const std::string rest = exact.substr(16);
  const std::string half = "5" + std::string(rest.size() - 1, '0');
  if (rest > half || (rest == half && (sixteen.back() - '0') % 2 == 1)) sixteen = plusOne(sixteen);
  if (sixteen.size() > 16) {
    sixteen.pop_back();
    ++lead;
  }
  // Seven digits, the eighth rounding half up.
  std::string seven = sixteen.substr(0, 7);
  if (sixteen[7] >= '5') seven = plusOne(seven);
  if (seven.size() > 7) {
    seven.pop_back();
    ++lead;
  }
  return stripped(seven, lead - 6);
}

bool allDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The decimal a number text stands for, or why it is not of the form.
struct Reading {
  std::optional<Decimal> value;
  bool exponentForm = false;
  std::string why;
};

Reading readNumberText(std::string_view text, float x) {
  Reading r;
  if (text.size() < 2) return {std::nullopt, false, "too short"};
  if (text[0] != (x < 0 ? '-' : ' ')) return {std::nullopt, false, "wrong sign character"};
  const std::string_view body = text.substr(1);
  const std::size_t e = body.find('E');
  if (e != std::string_view::npos) {
    r.exponentForm = true;
    const std::string_view mantissa = body.substr(0, e);
    const std::string_view exponent = body.substr(e + 1);
    if (exponent.size() < 3 || (exponent[0] != '+' && exponent[0] != '-') || !allDigits(exponent.substr(1)))
      return {std::nullopt, true, "bad exponent"};
    const int power = std::atoi(std::string(exponent.substr(1)).c_str()) * (exponent[0] == '-' ? -1 : 1);
    if (exponent.size() != (std::abs(power) >= 100 ? 4u : 3u)) return {std::nullopt, true, "exponent width"};
    if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9')
      return {std::nullopt, true, "first digit"};
    std::string digits(1, mantissa[0]);
    if (mantissa.size() > 1) {
      const std::string_view more = mantissa.substr(2);
      if (mantissa[1] != '.' || more.empty() || !allDigits(more) || more.back() == '0')
        return {std::nullopt, true, "digits after the point"};
      digits += more;
    }
    r.value = Decimal{digits, power - static_cast<int>(digits.size() - 1)};
  } else {
    const std::size_t point = body.find('.');
    const std::string_view whole = body.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : body.substr(point + 1);
    if (!allDigits(whole) || !allDigits(fraction)) return {std::nullopt, false, "not digits"};
    if (body != "0" && !whole.empty() && whole[0] == '0') return {std::nullopt, false, "a 0 in front"};
    if (point != std::string_view::npos && (fraction.empty() || fraction.back() == '0'))
      return {std::nullopt, false, "digits after the point"};
    if (whole.empty() && fraction.empty()) return {std::nullopt, false, "no digits"};
    std::string digits = std::string(whole) + std::string(fraction);
    const std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    r.value = stripped(digits, -static_cast<int>(fraction.size()));
  }
  return r;
}

void checkOne(float x) {
  const std::string text = nova::numberText(x);
  char shown[48];
  std::snprintf(shown, sizeof shown, "%.9g", static_cast<double>(x));
  const std::string context = std::string("x ") + shown + ", text \"" + printable(text) + "\"";

  const Reading read = readNumberText(text, x);
  FUZZ_CHECK(read.value.has_value(), context + ": " + read.why);
  const Decimal& d = *read.value;
  const int n = static_cast<int>(d.digits.size());
  const int p = n + d.e;  // digits in front of the point
  FUZZ_CHECK(n <= 7, context);
  FUZZ_CHECK(read.exponentForm != (d.e >= -7 && d.e <= 7 && p <= 7), context + ": fixed or exponent form");

  const Decimal expected = roundedToSeven(x);
  FUZZ_CHECK(d == expected, context + ": stands for " + show(d) + ", rounding gives " + show(expected));
  const float back = std::strtof(text.c_str(), nullptr);
  const float nearest = (x < 0 ? -1 : 1) * std::strtof(show(expected).c_str(), nullptr);
  FUZZ_CHECK(back == nearest, context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A few floats per input keep the runs short; the fuzzer varies them, not their number.
  constexpr std::size_t perInput = 8;
  for (std::size_t at = 0; at == 0 || (at + 4 <= size && at < 4 * perInput); at += 4) {
    std::uint8_t bytes[4] = {};
    std::memcpy(bytes, data + at, std::min<std::size_t>(4, size - at));
    float x;
    std::memcpy(&x, bytes, sizeof x);
    if (std::isfinite(x)) checkOne(x);
  }
  return 0;
}
