#include "console/value_of.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace nova {
namespace {

constexpr std::size_t kSignificantDigits = 18;
// Exponents are clamped far beyond the double range, so that no count overflows an int
// while strtod still sees 0 or infinity.
constexpr int kExponentClamp = 100'000;

bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isInnerBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

TextValue withMark(double value, char mark, bool hasPointOrExponent) {
  // A whole number in the 16-bit range may carry "%"; "&" only refuses a point or exponent.
  if (mark == '%' && (hasPointOrExponent || value < -32768 || value > 32767)) {
    return {0, FaultKind::TypeMismatch};
  }
  if (mark == '&' && hasPointOrExponent) return {0, FaultKind::TypeMismatch};
  return {value, std::nullopt};
}

// "&H" hex, or "&O" or "&" octal; i is just behind the "&". The digits are read without
// inner blanks. The value is an unsigned 32-bit number: anything wider is an Overflow.
TextValue radixValue(std::string_view text, std::size_t i) {
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  std::uint64_t value = 0;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0 || digit >= base) break;
    anyDigit = true;
    value = value * base + digit;
    if (value > UINT32_MAX) return {0, FaultKind::Overflow};
  }
  if (!anyDigit) return {0, std::nullopt};
  return withMark(static_cast<double>(value), i < text.size() ? text[i] : '\0', false);
}

// Sign, digits with one point, exponent; i is at the first character after the leading blanks.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): one scan of the grammar reads best whole
TextValue decimalValue(std::string_view text, std::size_t i) {
  std::size_t end = i;  // just behind the last character taken, where a type mark would sit
  auto peek = [&] { return i < text.size() ? text[i] : '\0'; };
  auto take = [&] {
    end = ++i;
    while (i < text.size() && isInnerBlank(text[i])) ++i;
  };

  bool negative = false;
  if (peek() == '+' || peek() == '-') {
    negative = peek() == '-';
    take();
  }
  // sig holds up to 18 significant digits; the value is sig × 10^scale.
  std::string sig;
  long long scale = 0;
  bool anyDigit = false;
  bool point = false;
  for (;; take()) {
    const char c = peek();
    if (c == '.' && !point) {
      point = true;
    } else if (isDigit(c)) {
      anyDigit = true;
      if (sig.empty() && c == '0') {
        if (point) --scale;  // a leading zero is not significant, only its place is
      } else if (sig.size() < kSignificantDigits) {
        sig += c;
        if (point) --scale;
      } else if (!point) {
        ++scale;  // a digit beyond the 18th only counts for the magnitude
      }
    } else {
      break;
    }
  }
  if (!anyDigit) return {0, std::nullopt};

  bool exponent = false;
  long long written = 0;
  if (const char c = peek(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    exponent = true;
    take();
    bool negativeExponent = false;
    if (peek() == '+' || peek() == '-') {
      negativeExponent = peek() == '-';
      take();
    }
    for (; isDigit(peek()); take()) {
      if (written < kExponentClamp) written = written * 10 + (peek() - '0');
    }
    if (negativeExponent) written = -written;
  }

  double value = 0;
  if (!sig.empty()) {
    // strtod of a plain digit string rounds correctly and knows no locale's decimal point.
    long long power = scale + written;
    if (power > kExponentClamp) power = kExponentClamp;
    if (power < -kExponentClamp) power = -kExponentClamp;
    const std::string normal = sig + 'e' + std::to_string(power);
    value = std::strtod(normal.c_str(), nullptr);
    if (std::isinf(value)) return {0, FaultKind::Overflow};
    if (negative && value != 0) value = -value;  // an underflow to 0 stays a plain 0
  }
  return withMark(value, end < text.size() ? text[end] : '\0', point || exponent);
}

}  // namespace

TextValue valueOfText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isLeadingBlank(text[i])) ++i;
  if (i < text.size() && text[i] == '&') return radixValue(text, i + 1);
  return decimalValue(text, i);
}

}  // namespace nova
