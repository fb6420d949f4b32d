// Extended arithmetic gives the coprocessor's results in every build: on x86 long double is that
// format; in WebAssembly it is quadruple precision and RoundedExtended rounds each result once
// to a 64-bit significand. The table holds the cases where quadruple arithmetic, rounded or
// not, would differ: results a hair away from a midpoint of the 64-bit grid.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/single.h"

#ifdef NOVA_TEST_QUADMATH
#include <quadmath.h>
#endif

namespace nova {
namespace {

[[maybe_unused]] long double exactly(long double x) { return x; }
[[maybe_unused]] long double exactly(const RoundedExtended<long double>& x) { return x.quad(); }

// As a sum of two doubles, exactly: not every printf prints a long double.
std::string hexOf(const Extended& x) {
  const long double value = exactly(x);
  const auto high = static_cast<double>(value);
  const auto low = static_cast<double>(value - high);
  char text[80];
  std::snprintf(text, sizeof text, "%a + %a", high, low);
  return text;
}

struct Case {
  const char* what;
  std::function<Extended()> compute;
  long double expected;  // every constant here has at most 64 significant bits: exact in both formats
};

TEST(ExtendedArithmetic, ResultsBesideAMidpointRoundAsTheCoprocessorDoes) {
  const Case cases[] = {
      {"sum just above a midpoint rounds up", [] { return Extended(1.0L) + Extended(0x1p-64L + 0x1p-127L); },
       0x8.000000000000001p-3L},
      {"difference just below a midpoint rounds down",
       [] { return Extended(1.0L) - Extended(0x1p-65L + 0x1p-128L); }, 0xf.fffffffffffffffp-4L},
      {"negative sum just beyond a midpoint", [] { return Extended(-1.0L) - Extended(0x1p-64L + 0x1p-127L); },
       -0x8.000000000000001p-3L},
      {"product just above a midpoint",
       [] { return Extended(0xc.488bd0f43d8e08dp-3L) * Extended(0xc.11f6531eb66d9a7p-3L); },
       0x9.44330c7ac7b695fp-2L},
      {"negative product just beyond a midpoint",
       [] { return Extended(-0xe.450e18dbbd548c7p-3L) * Extended(0xa.94754999a5cb105p-3L); },
       -0x9.6f902c8a753872bp-2L},
      {"quotient just above a midpoint",
       [] { return Extended(0xf.fbfe095c7b08b4ep-4L) / Extended(0xa.79150d1027a194bp-3L); },
       0xc.35c0b794be92bcfp-4L},
      {"quotient just below a midpoint, negative divisor",
       [] { return Extended(0xe.4168a5c6e33462p-4L) / Extended(-0xb.7b7c578e938634bp-3L); },
       -0x9.ee9e330a3cd4731p-4L},
      {"square root just below a midpoint", [] { return squareRoot(Extended(4.0L - 0x1p-62L)); },
       0xf.fffffffffffffffp-3L},
      {"exact tie goes to even (down)", [] { return Extended(1.0L) + Extended(0x1p-64L); }, 1.0L},
      {"exact tie goes to even (up)", [] { return Extended(1.0L) + Extended(0x3p-64L); }, 0x8.000000000000002p-3L},
      {"a wide constant is rounded once", [] { return Extended(18.2L) * 1; }, 0x9.19999999999999ap+1L},
      {"a third", [] { return divide(1, 3); }, 0xa.aaaaaaaaaaaaaabp-5L},
  };
  for (const Case& c : cases) {
    const Extended result = c.compute();
    EXPECT_TRUE(result == Extended(c.expected)) << c.what << ": " << hexOf(result) << " instead of "
                                                << hexOf(Extended(c.expected));
  }
}

TEST(ExtendedArithmetic, StoresRoundTheExtendedResultNotTheExactOne) {
  // 1 + 2^-24 + 2^-80 is above the midpoint between the singles 1 and 1 + 2^-23, but in 64
  // bits it is the midpoint itself, and the store's tie goes to even: 1.
  EXPECT_EQ(toSingleChecked(Extended(1) + 0x1p-24f + 0x1p-80f), 1.0f);
  EXPECT_EQ(toSingleChecked(Extended(1) + 0x1p-24f + 0x1p-62f), 1.0f + 0x1p-23f);
  // The game's own formulas, with the numbers that feed them.
  EXPECT_EQ(toSingleChecked(floorOf(squareRoot(Extended(652.0f) / 5) * 1.5L + 6.75L)), 23.0f);
  EXPECT_EQ(toSingleChecked(Extended(4321.0f) / 100), 43.21f);
}

#if LDBL_MANT_DIG == 64
// The coprocessor's square root and rounding to a whole number, done in place, give what the
// math library's calls give, to the bit and the sign of zero: on halves, beside them, across
// the binades and at the edges of long long.
TEST(ExtendedArithmetic, RootsAndWholeNumbersAreTheLibrarys) {
  const auto same = [](long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); };
  std::vector<long double> values = {0.0L, -0.0L, 0.5L, -0.5L, 1.5L, -1.5L, 2.5L, -2.5L,
                                     0.49999999999999999997L, -0.49999999999999999997L,
                                     0x1p62L + 0.5L, -0x1p62L - 0.5L, 0x1p63L - 1, -0x1p63L + 1,
                                     0x1p-16000L, LDBL_MAX, LDBL_TRUE_MIN};
  std::mt19937_64 random(27);
  for (int i = 0; i < 20000; ++i) {
    const long double x = std::ldexp(static_cast<long double>(random()), -static_cast<int>(random() % 130));
    const long double nearHalf = std::nearbyint(x) + 0.5L;
    values.insert(values.end(), {x, -x, nearHalf, -nearHalf, std::nextafter(nearHalf, 0.0L),
                                 std::nextafter(-nearHalf, 0.0L)});
  }
  for (const long double x : values) {
    const Extended e(x);
    if (x >= 0) {
      EXPECT_TRUE(same(squareRootOf(e), std::sqrt(x))) << "sqrt of " << hexOf(e);
    }
    EXPECT_TRUE(same(nearestWhole(e), std::nearbyint(x))) << "nearbyint of " << hexOf(e);
    if (std::fabs(x) < 0x1p63L) {
      EXPECT_EQ(nearestWholeAwayFromZero(e), std::llround(x)) << "llround of " << hexOf(e);
    }
  }
}
#endif

#ifdef NOVA_TEST_QUADMATH
// The rounding itself, checked natively against the coprocessor on random operands and on
// operands built to land a hair from a midpoint, where a mistake would show.
__extension__ typedef __float128 Quad;
__extension__ typedef unsigned __int128 Wide;
__extension__ typedef __int128 SignedWide;

}  // namespace

template <>
Quad RoundedExtended<Quad>::fusedMultiplyAdd(Quad a, Quad b, Quad c) {
  return fmaq(a, b, c);
}
template <>
Quad RoundedExtended<Quad>::squareRootOfQuad(Quad x) {
  return sqrtq(x);
}

namespace {

using Emulated = RoundedExtended<Quad>;

long double fromSignificand(std::uint64_t significand, int exponent) {
  return std::ldexp(static_cast<long double>(significand), exponent);
}

std::uint64_t inverseModulo2To64(std::uint64_t odd) {
  std::uint64_t x = odd;  // Newton's iteration doubles the good bits each time
  for (int i = 0; i < 6; ++i) x *= 2 - odd * x;
  return x;
}

// b^-1 modulo m for odd m (extended Euclid).
Wide inverseModulo(Wide b, Wide m) {
  SignedWide t = 0, nextT = 1, r = static_cast<SignedWide>(m), nextR = static_cast<SignedWide>(b % m);
  while (nextR != 0) {
    const auto q = r / nextR;
    const auto t2 = t - q * nextT;
    t = nextT;
    nextT = t2;
    const auto r2 = r - q * nextR;
    r = nextR;
    nextR = r2;
  }
  if (t < 0) t += static_cast<SignedWide>(m);
  return static_cast<Wide>(t);
}

TEST(ExtendedArithmetic, EmulationMatchesTheCoprocessorBitForBit) {
  std::mt19937_64 random(1994);
  int checked = 0;
  const auto expectSame = [&checked](const char* op, long double a, long double b, long double hardware,
                                     Emulated emulated) {
    ++checked;
    const auto mine = static_cast<long double>(emulated.quad());
    if (!(mine == hardware)) {
      ADD_FAILURE() << op << " of " << hexOf(a) << " and " << hexOf(b) << ": " << hexOf(mine)
                    << " instead of " << hexOf(hardware);
      return false;
    }
    return true;
  };
  const auto top = [&random] { return random() | (std::uint64_t{1} << 63); };
  for (int i = 0; i < 20000; ++i) {
    // Random operands, with sums across every distance of exponents.
    const long double a = fromSignificand(top(), -63), b = fromSignificand(top(), -63 - int(random() % 140));
    const Emulated ea(a), eb(b);
    if (!expectSame("+", a, b, a + b, ea + eb) || !expectSame("-", a, b, a - b, ea - eb) ||
        !expectSame("*", a, b, a * b, ea * eb) || !expectSame("/", a, b, a / b, ea / eb) ||
        !expectSame("sqrt", a, 0, std::sqrt(a), sqrt(ea))) {
      return;
    }
    // A product a hair from a midpoint: A * B = 2^63 + t modulo 2^64, t tiny.
    const std::uint64_t mb = top() | 1;
    const std::uint64_t ma = ((std::uint64_t{1} << 63) + 1 + random() % 4096) * inverseModulo2To64(mb);
    if ((ma >> 63) != 0) {
      const long double x = fromSignificand(ma, -63), y = fromSignificand(mb, -63);
      if (!expectSame("*", x, y, x * y, Emulated(x) * Emulated(y))) return;
      if (!expectSame("*", -x, y, -x * y, Emulated(-x) * Emulated(y))) return;
    }
    // A quotient a hair from a midpoint: A * 2^65 = (2M + 1) * B + d, d = +-1.
    const Wide divisor = top() | 1;
    const Wide d = (random() & 1) != 0 ? 1 : divisor - 1;
    const Wide dividend = d * inverseModulo((Wide{1} << 65) % divisor, divisor) % divisor;
    if (dividend >= divisor / 2) {
      const long double x = fromSignificand(static_cast<std::uint64_t>(dividend), -63);
      const long double y = fromSignificand(static_cast<std::uint64_t>(divisor), -63);
      if (!expectSame("/", x, y, x / y, Emulated(x) / Emulated(y))) return;
      if (!expectSame("/", x, -y, x / -y, Emulated(x) / Emulated(-y))) return;
    }
    // A sum a hair from a midpoint: half a unit of a, and a tail below quadruple precision.
    const std::uint64_t tail = 1 + random() % 8192;
    const long double half =
        fromSignificand((std::uint64_t{1} << 63) + ((random() & 1) != 0 ? tail : -tail), -127);
    if (!expectSame("+", a, half, a + half, Emulated(a) + Emulated(half))) return;
  }
  // Square roots a hair from a midpoint: of (2^65 -+ 1)^2 / 2^128 with the last bit dropped,
  // in several binades.
  for (int k = -8; k <= 8; ++k) {
    for (const long double x : {4.0L - 0x1p-62L, 1.0L + 0x1p-63L}) {
      const long double scaled = std::ldexp(x, 2 * k);
      if (!expectSame("sqrt", scaled, 0, std::sqrt(scaled), sqrt(Emulated(scaled)))) return;
    }
  }
  EXPECT_GT(checked, 100000);
}
#endif

}  // namespace
}  // namespace nova
