// The cursor's shapes as the terminal's description allows them: a style is used only when
// tiparm can fill it with one number, and written only when it comes out as one control
// sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal_capabilities.h"

namespace nova {
namespace {

// A description's cursor style is filled by tiparm with one number: a text that would read a
// string or a further parameter, or print more than digits, is refused, whatever else it holds.
TEST(CursorStyle, ADescriptionsStyleIsUsedOnlyWhenOneNumberFillsIt) {
  struct Case {
    const char* text;
    bool usable;
  };
  const Case cases[] = {
      {"\x1b[%p1%d q", true},
      {"\x1b[%p1%{1}%+%d q", true},
      {"\x1b[%?%p1%{3}%=%t4%e%p1%d%; q", true},
      {"\x1b[%p1%{2}%*%{1}%-%d q", true},
      {"\x1b[%% q", true},
      {"\x1b[2 q", true},
      {"\x1b[%p1%s q", false},  // reads a string where a number is given
      {"\x1b[%p1%l%d q", false},
      {"\x1b[%p1%5s q", false},
      {"\x1b[%p2%d q", false},  // a second parameter that is not given
      {"\x1b[%p9%d q", false},
      {"\x1b[%p1%d q%", false},  // cut short
      {"\x1b[%p1%{12 q", false},
      {"\x1b[%p1%{} q", false},
      {"\x1b[%p1%z q", false},  // unknown
      // Characters, variables and formats print what a style's number does not need.
      {"\x1b[%p1%{64}%+%c q", false},
      {"\x1b[%p1%'0'%+%c q", false},
      {"\x1b[%p1%PaA%ga%d q", false},
      {"\x1b[%g%c q", false},
      {"\x1b[%p1%2d q", false},
      {"\x1b[%p1%:-3d q", false},
      {"\x1b[%p1%x q", false},
      {"\x1b[%i%p1%d q", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorStyle::takesOneNumber(c.text), c.usable) << c.text;
    const CursorStyle style(c.text, "", "xterm-256color", nullptr);
    EXPECT_EQ(style.used(), c.usable) << c.text << ": not xterm's in its place";
  }
}

// Stands for tiparm: answers `answers` in turn (null: the filling failed), then keeps
// answering the last, and notes what it was asked.
class FakeFill {
 public:
  explicit FakeFill(std::vector<const char*> answers) : answers_(std::move(answers)) {}
  CursorStyle::Fill function() {
    return [this](const char* text, int number) -> const char* {
      asked.emplace_back(std::string(text) + " with " + std::to_string(number));
      const char* answer = answers_[std::min(next_, answers_.size() - 1)];
      ++next_;
      return answer;
    };
  }
  std::vector<std::string> asked;

 private:
  std::vector<const char*> answers_;
  std::size_t next_ = 0;
};

TEST(CursorStyle, AFillingThatFailsWritesNothingAndIsTriedAgain) {
  FakeFill fill({nullptr, nullptr, "\x1b[3 q", "\x1b[1 q"});
  CursorStyle style("", "", "xterm-256color", fill.function());
  ASSERT_TRUE(style.used());
  EXPECT_EQ(style.change(CursorShape::Overwrite), "") << "memory ran out in tiparm";
  EXPECT_EQ(style.giveBack(), "") << "no style of ours was shown";
  EXPECT_EQ(style.change(CursorShape::Overwrite), "");
  EXPECT_EQ(style.change(CursorShape::Overwrite), "\x1b[3 q") << "tried again at the next change";
  EXPECT_EQ(style.change(CursorShape::Overwrite), "") << "shown already";
  EXPECT_EQ(style.change(CursorShape::Hidden), "");
  EXPECT_EQ(style.change(CursorShape::Insert), "\x1b[1 q");
  EXPECT_EQ(style.giveBack(), "\x1b[0 q");
  EXPECT_EQ(style.giveBack(), "");
  const std::string underline = "\x1b[%p1%d q with 3", block = "\x1b[%p1%d q with 1";
  EXPECT_EQ(fill.asked, (std::vector<std::string>{underline, underline, underline, block}))
      << "xterm's style, where the description has none";
}

// Whatever the filling gives is written only when it is one control sequence, which shows
// nothing on the screen; anything else would land in the entry's row.
TEST(CursorStyle, OnlyOneControlSequenceIsWritten) {
  struct Case {
    const char* filled;
    std::string written;
  };
  const Case cases[] = {
      {"\x1b[3 q", "\x1b[3 q"},
      {"\x1b[3 q$<2>", "\x1b[3 q"},  // padding is not the terminal's
      {"\x1b[3 qXYZ", ""},
      {"\x1b[A q", ""},
      {"\x1b[\x03 q", ""},
      {"3 q", ""},
      {"\x1b[3", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    FakeFill fill({c.filled});
    CursorStyle style("\x1b[%p1%d q", "\x1b[ q", "screen", fill.function());
    EXPECT_EQ(style.change(CursorShape::Overwrite), c.written) << c.filled;
    EXPECT_EQ(style.giveBack(), c.written.empty() ? "" : "\x1b[ q") << c.filled;
  }
}

}  // namespace
}  // namespace nova
