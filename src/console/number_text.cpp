#include "console/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nova {

std::string numberText(float x) {
  if (x == 0) return " 0";  // also -0: zero always prints with a blank sign
  std::string text = std::signbit(x) ? "-" : " ";
  // The game never prints these (every store faults first); keep them readable anyway.
  if (std::isnan(x)) return text + "NaN";
  if (std::isinf(x)) return text + "Inf";

  // The 8th digit is read from the 16-digit expansion and rounds the first seven half up,
  // so an exact 1234568.5 gives 1234569, where printf's own rounding would pick the even 1234568.
  char expansion[32];  // NOLINT(cppcoreguidelines-avoid-c-arrays): snprintf's buffer
  std::snprintf(expansion, sizeof expansion, "%.15e", std::fabs(static_cast<double>(x)));
  // expansion is "d.ddddddddddddddde+XX": digits at 0 and 2..16, exponent after 'e'.
  long digits = expansion[0] - '0';
  for (int i = 2; i <= 7; ++i) digits = digits * 10 + (expansion[i] - '0');
  int lead = std::atoi(expansion + 18);  // power of ten of the first digit
  if (expansion[8] >= '5') {             // half up on the 8th digit
    if (++digits == 10'000'000) {
      digits = 1'000'000;
      ++lead;
    }
  }
  int e = lead - 6;  // power of ten of the last of the seven digits
  while (digits % 10 == 0) {
    digits /= 10;
    ++e;
  }
  const std::string d = std::to_string(digits);
  const int n = static_cast<int>(d.size());
  const int p = n + e;  // digits in front of the point

  if (e >= -7 && e <= 7 && p <= 7) {
    if (p <= 0) return text + '.' + std::string(-p, '0') + d;
    if (p < n) return text + d.substr(0, p) + '.' + d.substr(p);
    return text + d + std::string(p - n, '0');
  }
  text += d[0];
  if (n > 1) text += '.' + d.substr(1);
  text += p - 1 < 0 ? "E-" : "E+";
  const std::string exponent = std::to_string(std::abs(p - 1));
  if (exponent.size() < 2) text += '0';
  return text + exponent;
}

}  // namespace nova
