#include "console/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace nova {
namespace {

struct NumberCase {
  float x;
  std::string text;
};

void expectTexts(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << c.x);
    EXPECT_EQ(numberText(c.x), c.text);
  }
}

TEST(NumberTextTest, DocumentedExamples) {
  expectTexts({
      {0.0f, " 0"},
      {5.0f, " 5"},
      {-3.0f, "-3"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {0.05f, " .05"},
      {12.5f, " 12.5"},
      {1200.0f, " 1200"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {1234567.8f, " 1234568"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {0.0123f, " .0123"},
      {0.01234567f, " 1.234567E-02"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.1f, " .1"},
      {2.675f, " 2.675"},
  });
}

TEST(NumberTextTest, RoundsHalfUpOnTheEighthDigit) {
  expectTexts({
      // Exactly representable ties: half up, not half to even.
      {1234568.5f, " 1234569"},
      {-1234568.5f, "-1234569"},
      {0.5f + 0.0000001f, " .5000001"},
      // 99999995 is stored as 99999992: its 8th digit 2 rounds down.
      {99999995.0f, " 9.999999E+07"},
      // Seven nines and an 8th digit of 5 or more carry into a single 1, one power up,
      // which can move the number back into fixed form.
      {0.00999999978f, " .01"},  // 9.999999776e-3
      {9.99999975e-6f, " .00001"},
      {9.9999998e10f, " 1E+11"},
      {1e38f, " 1E+38"},  // stored as 9.99999968e37
      {-1e38f, "-1E+38"},
  });
}

TEST(NumberTextTest, ChoosesBetweenFixedAndExponentForm) {
  expectTexts({
      {-0.0f, " 0"},
      {1234567.0f, " 1234567"},   // p = 7: still fixed
      {12000000.0f, " 1.2E+07"},  // p = 8
      {123456.7f, " 123456.7"},
      {0.1234567f, " .1234567"},  // e = -7, p = 0
      {0.00000012f, " 1.2E-07"},  // e = -8
      {-0.00000015f, "-1.5E-07"},
      {1e-10f, " 1E-10"},
      {-2.5e-20f, "-2.5E-20"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {-std::numeric_limits<float>::max(), "-3.402823E+38"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  });
}

}  // namespace
}  // namespace nova
