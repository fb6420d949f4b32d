// The real terminal: shows the 25x80 screen model through ncurses and reads keys as raw bytes
// from standard input, decoded by KeyDecoder. It owns the terminal's modes for its lifetime
// and gives them back on every way out: destruction, a terminating signal (reported by
// wait(), then terminal_signals::endBySignal), a suspend, and from the signal handlers when
// the game cannot get there itself (platform/terminal_signals.h).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/devices.h"
#include "console/screen.h"
#include "platform/curses_window.h"
#include "platform/key_decoder.h"
#include "platform/terminal_capabilities.h"

struct screen;  // ncurses' SCREEN

namespace nova {

class CursesTerminal : public Terminal {
 public:
  // Why the game cannot run on the current standard input and output, in one line: they
  // are not terminals, or TERM names none that can position the cursor (shown with its
  // control characters escaped);
  // standard input must be open for reading and standard output for writing. Nothing when fine.
  static std::optional<std::string> checkUsable();

  // Takes over the terminal (raw mode, hidden cursor, drawing on its own screen rather than
  // the alternate one) and the signals: every one whose default action ends the process
  // (those ignored at the start stay ignored), SIGWINCH, SIGTSTP and SIGCONT.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void present(const Screen& screen, CursorShape cursor) override;
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;
  void bell() override;
  // A terminal brings keys and nothing else: what the game waits for changes nothing here.
  void expect(KeyWait /*what*/) override {}

  // Once the terminal has been given back: whether the game ended because the terminal went
  // away (hung up with the hang-up signal ignored, so that only the failing reads told).
  static bool wentAway();

  // A line of text shown on the row below the 80x25 screen when the window has a row to spare
  // (a replay's position), never over the screen; from the next present on. Empty: none.
  void setStatusLine(std::string text);
  // The last time the process was stopped (SIGTSTP) and continued, on the monotonic clock, in
  // microseconds, once: nothing when it has not been stopped since it was last asked.
  std::optional<std::pair<std::int64_t, std::int64_t>> takeStop();

 private:
  enum class Palette { Xterm256, Ansi16, Ansi8, None };
  struct Look {
    int pair;
    unsigned attrs;
  };

  // The constructor's steps after the signals: ncurses on the terminal's own screen in raw
  // mode; the palette; the cursor's shapes and what restores the terminal from a signal handler.
  void startCurses();
  void setUpColours();
  void setUpCursorStyle();
  // What the destructor gives back, also after a constructor that failed part of the way.
  void release();
  // Resize, continue and suspend requests noted by the signal handlers; true when the window
  // changed (resized, or given back after a suspend) and wants a full redraw.
  bool serviceSignals();
  void suspend();
  void readInput(std::deque<std::string>& keys);
  void take(std::vector<std::string> decoded, std::deque<std::string>& keys);

  Look lookOf(int fg, int bg, bool blink);
  short pairOf(int fg, int bg);
  void putCell(int y, int x, unsigned char ch, const Look& look);
  void paintMargin(int top, int left, int shownRows, int border);
  void showSizeRequest();
  // Shows the request for a larger window while the window is too small; false once it is not.
  bool tooSmall();
  void showStatusLine(int row, int left);
  void showCursor(CursorShape shape);

  ::screen* screen_ = nullptr;
  KeyDecoder decoder_;
  bool utf8_ = false;
  Palette palette_ = Palette::None;
  std::array<short, 16 * 16> pairs_{};  // by PC foreground and background; 0: not made yet
  int nextPair_ = 1;
  bool inputEnded_ = false;
  CursesWindowSize windowSize_;

  // What the terminal shows now.
  std::array<Cell, Screen::rows * Screen::cols> shown_{};
  bool fullRedraw_ = true;
  bool sizeRequestShown_ = false;
  std::uint64_t shownVersion_ = 0;
  int shownTop_ = -1, shownLeft_ = -1, shownBorder_ = -1;
  CursorShape shownCursor_ = CursorShape::Hidden;
  int cursorVisibility_ = -1;  // what curs_set last got; -1 after a (re)start: unknown
  CursorStyle cursorStyle_;
  std::string status_;
  bool statusShown_ = false;  // the status line as it stands is on the terminal
  std::optional<std::pair<std::int64_t, std::int64_t>> stop_;
};

}  // namespace nova
