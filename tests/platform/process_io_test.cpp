#include "platform/process_io.h"

#include <gtest/gtest.h>

#include <string>

namespace nova {
namespace {

TEST(ShownSafely, EscapesControlsAndBrokenUtf8AndCutsLongText) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"xterm-256color", "xterm-256color"},
      {"", ""},
      // A window title set and the text turned red, were it written raw.
      {"\x1b]0;pwned\x07\x1b[31mred", "\\e]0;pwned\\x07\\e[31mred"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      // Printable UTF-8 stays; a C1 control (U+009B, CSI), broken or overlong forms do not.
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},
      {"\x9b" "31m", "\\x9b31m"},
      {"\xc3", "\\xc3"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownSafely(c.text), c.shown) << c.shown;

  EXPECT_EQ(shownSafely(std::string(4000, 'a')), std::string(60, 'a') + "...");
  EXPECT_EQ(shownSafely(std::string(60, 'a')), std::string(60, 'a')) << "not cut at the limit itself";
  EXPECT_EQ(shownSafely(std::string(100, '\x1b'), 3), "\\e\\e\\e...") << "an escape counts as one character";
  EXPECT_EQ(shownSafely("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9...") << "never cut inside a character";
}

}  // namespace
}  // namespace nova
