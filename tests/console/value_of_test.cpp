/*
 * Runs tables of texts through valueOfText, which gives back a number and an optional fault. The
 * value tables share expectValues, which wants no fault before it compares the number, while the
 * fault table looks at the fault alone. Reading stops at the first character that cannot continue
 * the number, and what was read so far counts, so most malformed texts give a value and no fault.
 */
#include "console/value_of.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace nova {
namespace {

struct ValueCase {
  std::string_view text;
  double value;
};

void expectValues(const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
    const TextValue result = valueOfText(c.text);
    EXPECT_FALSE(result.fault.has_value());
    // Compares doubles exactly, so a result one rounding step off fails. Zero's sign goes
    // unchecked, since -0.0 equals 0.0.
    EXPECT_EQ(result.value, c.value);
  }
}

TEST(ValueOfTextTest, DocumentedExamples) {
  expectValues({
      {"", 0},
      {"abc", 0},
      {".5", 0.5},
      {"  -1.5e2xyz", -150},
      {"1 2 3", 123},
      {"&H1F", 31},
      {"12%", 12},
      {"3d2", 300},
      {"&O17", 15},
      {"&17", 15},
      {"-", 0},
  });
}

// An exponent letter without digits is dropped, so "2E+" is 2, and a second point ends the number,
// so "1.2.3" is 1.2.
TEST(ValueOfTextTest, ReadsSignDigitsPointAndExponent) {
  expectValues({
      {"42", 42},
      {"+7", 7},
      {"-0", 0},
      {"007.250", 7.25},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"--5", 0},
      {".", 0},
      {"E5", 0},
      {"2E", 2},
      {"2E+", 2},
      {"2.5E-3", 0.0025},
      {"4D+2", 400},
      {"1e-400", 0},  // below the double range: 0, no fault
      {"0E99999", 0},
      {"1E39", 1e39},  // beyond single precision, still returned
      {"0.1", 0.1},    // correctly rounded to the nearest double
  });
}

TEST(ValueOfTextTest, SkipsBlanksBeforeAndInsideTheNumber) {
  expectValues({
      {" \t\n42", 42},
      {"\r42", 0},  // a carriage return is no leading blank
      {"- 1 . 5 E 2", -150},
      {"1\t2\n3\r4", 1234},
      {"12 ab 3", 12},
      {"12,5", 12},
  });
}

// Leading zeros use up none of the 18 digits, or the last row would lose its 1.
TEST(ValueOfTextTest, UsesEighteenSignificantDigits) {
  expectValues({
      // Digits after the 18th are dropped, not rounded, but keep their place.
      {"1234567890123456789", 123456789012345678e1},
      {"1.234567890123456789", 1.23456789012345678},
      {"0.0000123456789012345678999", 123456789012345678e-22},
      {"00000000000000000000000001", 1},
  });
}

TEST(ValueOfTextTest, ReadsHexAndOctal) {
  expectValues({
      {"  &h1f", 31},
      {"&HFFFF", 65535},
      {"&HFFFFFFFF", 4294967295.0},
      {"&H0000000000FF", 255},
      {"&o777", 511},
      {"&18", 1},  // 8 is no octal digit
      {"&H", 0},
      {"&", 0},
      {"&H1 F", 1},  // no blanks inside hex digits
      {"-&H1F", 0},
  });
}

// % wants a whole number from -32768 to 32767 written without point or exponent; & bars those two
// as well but takes 12345678901, beyond 32 bits.
TEST(ValueOfTextTest, AcceptsFittingTypeMarks) {
  expectValues({
      {"12&", 12},
      {"-32768%", -32768},
      {"32767%", 32767},
      {"1.5#", 1.5},
      {"1E3!", 1000},
      {"12345678901&", 12345678901.0},
      {"&H7FFF%", 32767},
      {"1.5 %", 1.5},  // not directly after the number: ignored
      {"%", 0},
  });
}

struct FaultCase {
  // Owns its text, unlike ValueCase: the row built from 400 zeros is a temporary that a view would
  // outlive.
  std::string text;
  FaultKind fault;
};

// Overflow is found before the mark is judged, so "1E400%" is no type mismatch. Hex and octal
// overflow from 2 to the 32nd on, one past &HFFFFFFFF.
TEST(ValueOfTextTest, FaultsOnOverflowAndWrongTypeMarks) {
  const std::vector<FaultCase> cases = {
      {"1E400", FaultKind::Overflow},
      {"-1E400", FaultKind::Overflow},
      {"2E308", FaultKind::Overflow},
      {"1E400%", FaultKind::Overflow},
      {"1" + std::string(400, '0'), FaultKind::Overflow},  // dropped digits still count
      {"&H100000000", FaultKind::Overflow},
      {"&O40000000000", FaultKind::Overflow},
      {"1.5%", FaultKind::TypeMismatch},
      {"12.0%", FaultKind::TypeMismatch},
      {"40000%", FaultKind::TypeMismatch},
      {"-32769%", FaultKind::TypeMismatch},
      {"1E2%", FaultKind::TypeMismatch},
      {"&H8000%", FaultKind::TypeMismatch},
      {"2.5&", FaultKind::TypeMismatch},
      {"2E1&", FaultKind::TypeMismatch},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
    EXPECT_EQ(valueOfText(c.text).fault, c.fault);
  }
}

}  // namespace
}  // namespace nova
