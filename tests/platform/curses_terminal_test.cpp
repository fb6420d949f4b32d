// The colour contract at the byte level: CursesTerminal in a pseudo-terminal of its own,
// its output read back through the SGR sequences. The game itself never blinks, so blinking
// is checked here rather than through the real binary.
#include "platform/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "e2e/sgr_reader.h"

namespace nova {
namespace {

// Everything a CursesTerminal writes for one frame of `screen` and its end, on TERM `term`.
std::string outputFor(const char* term, const Screen& screen) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  const std::string slaveName = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &size);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO}) dup2(slave, fd);
    setenv("TERM", term, 1);
    setenv("LANG", "C.UTF-8", 1);
    {
      CursesTerminal terminal;
      terminal.present(screen, CursorShape::Hidden);
    }
    _exit(0);
  }
  std::string output;
  for (;;) {
    pollfd in{master, POLLIN, 0};
    if (poll(&in, 1, 5000) <= 0) break;
    char bytes[4096];
    const ssize_t n = read(master, bytes, sizeof bytes);
    if (n <= 0) break;  // EIO once the child has gone
    output.append(bytes, static_cast<std::size_t>(n));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return output;
}

TEST(CursesTerminalColours, BlinkingForegroundsBlinkAndTheBlackBackgroundIsPainted) {
  // Light red blinking (16 + 12) and steady, on black: the PC's colour 12 in each palette.
  Screen screen;
  screen.setForeground(16 + 12);
  screen.writeChar('B');
  screen.setForeground(12);
  screen.writeChar('S');
  struct Case {
    const char* term;
    int fg, bg;
    bool bold;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", 203, 16, false},
      {"xterm-16color", 9, 0, false},
      {"xterm", 1, 0, true},  // 8 colours: the low red in bold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    e2e::SgrReader reader;
    const auto cells = reader.read(outputFor(c.term, screen));
    const auto find = [&](const char* ch) {
      for (const auto& cell : cells) {
        if (cell.ch == ch) return cell;
      }
      return e2e::SgrCell{};
    };
    const e2e::SgrCell blinking = find("B"), steady = find("S");
    ASSERT_EQ(blinking.ch, "B");
    ASSERT_EQ(steady.ch, "S");
    for (const auto& cell : {blinking, steady}) {
      EXPECT_EQ(cell.fg, c.fg) << cell.ch;
      EXPECT_EQ(cell.bg, c.bg) << cell.ch << ": black painted, not the terminal's default";
      EXPECT_EQ(cell.bold, c.bold) << cell.ch;
    }
    EXPECT_TRUE(blinking.blink);
    EXPECT_FALSE(steady.blink);
  }
}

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
