// Extended precision as the PC's coprocessor keeps it: a 64-bit significand, every operation
// rounded once to nearest, ties to even. Where long double is that format (x86), Extended is
// long double itself. Where long double is IEEE quadruple precision (WebAssembly), Extended is
// RoundedExtended over it: each result is computed in quadruple precision together with its
// exact error, then rounded to a 64-bit significand as if computed exactly. Rounding the
// quadruple result alone would round twice, and a result that lands on a midpoint of the
// 64-bit grid would then go the wrong way.
#pragma once

#include <cfloat>
#include <cmath>
#include <compare>
#include <type_traits>

#include "console/bits.h"

namespace nova {

// Q: an IEEE binary128 type (long double in WebAssembly, __float128 in a native test).
// Subnormal results below 2^-16382 keep the quadruple format's rounding; the game's numbers
// never come near them.
template <class Q>
class RoundedExtended {
  static_assert(sizeof(Q) == 16, "RoundedExtended keeps its value in an IEEE binary128 type");

 public:
  constexpr RoundedExtended() = default;
  // Floats, doubles and integers of the game convert exactly; a wider constant is rounded once.
  template <class A>
  requires std::is_arithmetic_v<A>
  // cppcheck-suppress noExplicitConstructor  // numbers mix with Extended as with long double
  constexpr RoundedExtended(A value)  // NOLINT(google-explicit-constructor): as above
      : value_(rounded(static_cast<Q>(value), 0)) {}

  // The value in the storage type, exactly.
  [[nodiscard]] constexpr Q quad() const { return value_; }
  explicit operator float() const { return static_cast<float>(value_); }
  explicit operator double() const { return static_cast<double>(value_); }

  friend RoundedExtended operator+(RoundedExtended a, RoundedExtended b) { return sum(a.value_, b.value_); }
  friend RoundedExtended operator-(RoundedExtended a, RoundedExtended b) { return sum(a.value_, -b.value_); }
  friend RoundedExtended operator*(RoundedExtended a, RoundedExtended b) {
    const Q product = a.value_ * b.value_;
    return fromExact(product, fusedMultiplyAdd(a.value_, b.value_, -product));
  }
  friend RoundedExtended operator/(RoundedExtended a, RoundedExtended b) {
    const Q quotient = a.value_ / b.value_;
    if (!isFinite(quotient) || b.value_ == 0) return fromExact(quotient, 0);
    // a = quotient * b + remainder exactly; the exact quotient lies on the remainder's side.
    const Q remainder = fusedMultiplyAdd(-quotient, b.value_, a.value_);
    return fromExact(quotient, b.value_ < 0 ? -remainder : remainder);
  }
  friend RoundedExtended operator-(RoundedExtended a) { return fromExact(-a.value_, 0); }
  RoundedExtended& operator+=(RoundedExtended b) { return *this = *this + b; }
  RoundedExtended& operator-=(RoundedExtended b) { return *this = *this - b; }
  RoundedExtended& operator*=(RoundedExtended b) { return *this = *this * b; }
  RoundedExtended& operator/=(RoundedExtended b) { return *this = *this / b; }

  friend bool operator==(RoundedExtended a, RoundedExtended b) { return a.value_ == b.value_; }
  friend std::partial_ordering operator<=>(RoundedExtended a, RoundedExtended b) {
    if (a.value_ < b.value_) return std::partial_ordering::less;
    if (a.value_ > b.value_) return std::partial_ordering::greater;
    // cppcheck-suppress knownConditionTrueFalse  // false for a value that is not a number
    if (a.value_ == b.value_) return std::partial_ordering::equivalent;
    return std::partial_ordering::unordered;
  }

  // Found by argument-dependent lookup where the code says `using std::floor; floor(x)`.
  friend RoundedExtended floor(RoundedExtended x) { return fromExact(floorOfQuad(x.value_), 0); }
  friend RoundedExtended sqrt(RoundedExtended x) {
    const Q root = squareRootOfQuad(x.value_);
    if (!isFinite(root) || root == 0) return fromExact(root, 0);
    return fromExact(root, fusedMultiplyAdd(-root, root, x.value_));  // x - root^2: the exact root's side
  }
  friend bool isnan(RoundedExtended x) { return x.value_ != x.value_; }
  friend RoundedExtended nearbyint(RoundedExtended x) { return fromExact(nearestWholeOfQuad(x.value_), 0); }
  friend long long llround(RoundedExtended x) { return wholeOfQuad(x.value_); }

 private:
  __extension__ typedef unsigned __int128 Bits;  // NOLINT(modernize-use-using): __extension__ needs typedef
  static constexpr int droppedBits = 112 - 63;   // fraction bits of binary128 beyond a 64-bit significand

  static RoundedExtended fromExact(Q nearest, Q error) {
    RoundedExtended r;
    r.value_ = rounded(nearest, error);
    return r;
  }
  // a + b = sum + error exactly (Knuth's two-sum, valid in any rounding to nearest).
  static RoundedExtended sum(Q a, Q b) {
    const Q s = a + b;
    if (!isFinite(s)) return fromExact(s, 0);
    const Q bPart = s - a;
    const Q error = (a - (s - bPart)) + (b - bPart);
    return fromExact(s, error);
  }

  // `nearest` to a 64-bit significand, nearest with ties to even, where the exact value is
  // nearest + error and |error| is at most half a unit in the last place of `nearest`.
  static constexpr Q rounded(Q nearest, Q error) {
    Bits bits = bitCast<Bits>(nearest);
    const auto exponent = static_cast<unsigned>(bits >> 112) & 0x7FFFu;
    if (exponent == 0x7FFFu) return nearest;  // infinity or not a number
    constexpr Bits unit = Bits{1} << droppedBits;
    constexpr Bits half = unit >> 1;
    const Bits low = bits & (unit - 1);
    bits -= low;
    bool up = low > half;
    if (low == half) {
      // On a midpoint of the 64-bit grid: the error decides, and only an exact tie goes to even.
      const bool negative = (bits >> 127) != 0;
      if (error != 0) {
        up = (error > 0) != negative;
      } else {
        up = (bits & unit) != 0;
      }
    }
    if (up) bits += unit;  // a carry into the exponent is the right next value
    return bitCast<Q>(bits);
  }

  static constexpr bool isFinite(Q x) { return ((bitCast<Bits>(x) >> 112) & 0x7FFFu) != 0x7FFFu; }
  static Q fusedMultiplyAdd(Q a, Q b, Q c);
  static Q squareRootOfQuad(Q x);
  static Q floorOfQuad(Q x);
  static Q nearestWholeOfQuad(Q x);
  static long long wholeOfQuad(Q x);

  Q value_ = 0;
};

#if LDBL_MANT_DIG == 113
template <>
inline long double RoundedExtended<long double>::fusedMultiplyAdd(long double a, long double b,
                                                                  long double c) {
  return std::fma(a, b, c);
}
template <>
inline long double RoundedExtended<long double>::squareRootOfQuad(long double x) {
  return std::sqrt(x);
}
template <>
inline long double RoundedExtended<long double>::floorOfQuad(long double x) {
  return std::floor(x);
}
template <>
inline long double RoundedExtended<long double>::nearestWholeOfQuad(long double x) {
  return std::nearbyint(x);
}
template <>
inline long long RoundedExtended<long double>::wholeOfQuad(long double x) {
  return std::llround(x);
}
#endif

#if LDBL_MANT_DIG == 64
using Extended = long double;
#elif LDBL_MANT_DIG == 113
using Extended = RoundedExtended<long double>;
#else
#error "Extended needs long double with a 64-bit or a 113-bit significand"
#endif

// The square root of x >= 0, the whole number nearest to x with ties to even, and the one with
// ties away from zero: what sqrt, nearbyint and llround give in the default rounding mode. On
// the coprocessor they are its own instructions, as those calls would run them; the calls
// alone would make the game load the whole math library.
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
inline Extended squareRootOf(Extended x) {
  Extended root = 0;
  __asm__("fsqrt" : "=t"(root) : "0"(x));
  return root;
}
inline Extended nearestWhole(Extended x) {
  Extended whole = 0;
  __asm__("frndint" : "=t"(whole) : "0"(x));  // in the rounding mode in force: to nearest, ties to even
  return whole;
}
// x within the range of long long.
inline long long nearestWholeAwayFromZero(Extended x) {
  Extended whole = nearestWhole(x);
  // Exact: the two lie within half a unit of each other. Only a tie can go the other way.
  const Extended off = x - whole;
  if (off == 0.5L && x > 0) whole += 1;
  if (off == -0.5L && x < 0) whole -= 1;
  return static_cast<long long>(whole);
}
#else
inline Extended squareRootOf(Extended x) {
  using std::sqrt;
  return sqrt(x);
}
inline Extended nearestWhole(Extended x) {
  using std::nearbyint;
  return nearbyint(x);
}
inline long long nearestWholeAwayFromZero(Extended x) {
  using std::llround;
  return llround(x);
}
#endif

}  // namespace nova
