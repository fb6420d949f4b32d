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

}  // namespace
}  // namespace nova
