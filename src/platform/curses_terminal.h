// The real terminal: shows the 25x80 screen model through ncurses and reads keys as raw bytes
// from standard input, decoded by KeyDecoder. It owns the terminal's modes for its lifetime
// and gives them back on every way out: destruction, a terminating signal (reported by
// wait(), then endBySignal; from the signal handler when the game is blocked elsewhere and
// does not get there within a second, or a second signal comes), a suspend, and a crash (a
// last-resort restore from the signal handler).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/screen.h"
#include "platform/key_decoder.h"

struct screen;  // ncurses' SCREEN

namespace nova {

// The cursor's shape set by DECSCUSR (a blinking underline to overwrite, a blinking block to
// insert), and which of them the terminal shows now. Filling the capability with the style's
// number may fail (tiparm answers nothing when memory runs out) or give more than one control
// sequence (a description that prints characters): nothing is written then, and the next
// change tries again.
class CursorStyle {
 public:
  // Fills a capability with one number, as tiparm does; null when it cannot.
  using Fill = std::function<const char*(const char* capability, int number)>;

  // No style: the terminal's own cursor throughout.
  CursorStyle() = default;
  // From the terminal's description: its own Ss and Se (empty when it has none) and TERM. An
  // Ss is used only when it takes one number; without one, the xterm family gets xterm's.
  CursorStyle(std::string_view set, std::string_view reset, std::string_view term, Fill fill);

  // Whether tiparm can fill a capability's text given one number and make from it no more than
  // a style needs: the number (%p1) in decimal (%d), constants (%{n}), arithmetic, comparisons
  // and conditions, and a literal %. Characters (%c), other formats, strings, variables and
  // further parameters are refused.
  static bool takesOneNumber(std::string_view text);

  bool used() const { return !set_.empty(); }
  // The bytes that show `shape`, a visible cursor; empty when the terminal shows it already.
  std::string change(CursorShape shape);
  // The bytes that give the terminal its own cursor back when one of ours is shown; none is
  // shown afterwards.
  std::string giveBack();
  // Another program had the terminal: what it shows is not known, so the next change writes.
  void forget() { shown_ = -1; }
  // The bytes of giveBack() whatever is shown: for the restore from a signal handler.
  const std::string& resetBytes() const { return reset_; }

 private:
  std::string set_;  // DECSCUSR with one parameter, or empty when not used
  std::string reset_;
  Fill fill_;
  int shown_ = -1;  // the style shown; -1: the terminal's own, or not known
};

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

  // Once the terminal has been given back: when a terminating signal ended the game, ends the
  // process by that same signal, as its default action would (without a core file). Returns
  // when no such signal came.
  static void endBySignal();
  // What the signal handler calls, with the exit status the process ends with, when it ends
  // the game itself (a terminating signal the game did not act on within a second, or a
  // second one), after the terminal has been given back: the last words of a recording.
  // It must be async-signal-safe. Null: nothing.
  using LastWords = void (*)(int status) noexcept;
  static void setLastWords(LastWords lastWords);
  // Once the terminal has been given back: whether the game ended because the terminal went
  // away (hung up with the hang-up signal ignored, so that only the failing reads told).
  static bool wentAway();

 private:
  enum class Palette { Xterm256, Ansi16, Ansi8, None };
  struct Look {
    int pair;
    unsigned attrs;
  };

  // The constructor's steps: the signal handlers and the wake-up pipe; ncurses on the
  // terminal's own screen in raw mode; the palette; the cursor's shapes and what restores the
  // terminal from a signal handler.
  void setUpSignals();
  void startCurses();
  void setUpColours();
  // Tells ncurses the size of the part of the window the game uses (0: none known).
  void setCursesSize(int rows, int cols);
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
  void showCursor(CursorShape shape);

  ::screen* screen_ = nullptr;
  KeyDecoder decoder_;
  bool utf8_ = false;
  Palette palette_ = Palette::None;
  std::array<short, 16 * 16> pairs_{};  // by PC foreground and background; 0: not made yet
  int nextPair_ = 1;
  bool inputEnded_ = false;
  // LINES and COLUMNS as they were before setCursesSize, put back by release().
  std::optional<std::string> savedLines_, savedColumns_;
  bool sizeSet_ = false;

  // What the terminal shows now.
  std::array<Cell, Screen::rows * Screen::cols> shown_{};
  bool fullRedraw_ = true;
  bool sizeRequestShown_ = false;
  std::uint64_t shownVersion_ = 0;
  int shownTop_ = -1, shownLeft_ = -1, shownBorder_ = -1;
  CursorShape shownCursor_ = CursorShape::Hidden;
  int cursorVisibility_ = -1;  // what curs_set last got; -1 after a (re)start: unknown
  CursorStyle cursorStyle_;
};

}  // namespace nova
