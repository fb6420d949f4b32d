#include "platform/curses_terminal.h"

// ncurses last, and without its function-like macros (clear, erase, move...), which would
// clash with the names of the screen model.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1  // NOLINT(cppcoreguidelines-macro-usage): ncurses reads it as a macro
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>
// term.h names every capability as a macro; this one is also a member here.
#undef bell

#include "platform/cp437.h"
#include "platform/curses_window.h"
#include "platform/process_io.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_palette.h"
#include "platform/terminal_signals.h"

namespace nova {

namespace {

// Bytes of our own (the cursor style) straight to the terminal; ncurses has flushed its
// output by the time they are sent.
void writeOut(std::string_view bytes) {
  if (bytes.empty()) return;
  std::fflush(stdout);
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// ---- Colours ----------------------------------------------------------------------------

using terminal_palette::ansi16;
using terminal_palette::xterm256;

// The game's pairs: one per PC foreground and background, made as they are first used.
constexpr int pairsUsed = 256;

constexpr std::size_t pairIndex(int fg, int bg) {
  return static_cast<std::size_t>(fg) * 16 + static_cast<std::size_t>(bg);
}

constexpr int minimumRows = 24;  // rows needed: 80x24 shows rows 1-24
constexpr std::string_view sizeRequest = "Please make the window at least 80x24";

}  // namespace

std::optional<std::string> CursesTerminal::checkUsable() {
  if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
  if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
  if (!standardInputReadable()) return "standard input is a terminal open only for writing";
  if (!standardOutputWritable()) return "standard output is a terminal open only for reading";
  return terminfo::typeProblem();
}

// ---- The terminal -----------------------------------------------------------------------

CursesTerminal::CursesTerminal() {
  // The user's character set for ncursesw, and nothing else of the locale: the game's texts,
  // numbers and times are its own, and each category would be one more table mapped.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  decoder_ = KeyDecoder(KeyDecoder::escTimeoutFrom(std::getenv("ESCDELAY")), utf8_);

  // Before newterm: ncurses then leaves these signals to us.
  terminal_signals::install();
  try {
    startCurses();
    setUpColours();
    setUpCursorStyle();
    curs_set(0);
    cursorVisibility_ = 0;
  } catch (...) {
    release();
    throw;
  }
}

void CursesTerminal::startCurses() {
  // The window's size from LINES and COLUMNS (curses_window.h).
  use_env(TRUE);
  use_tioctl(FALSE);
  windowSize_.tell(usedWindow());
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) throw std::runtime_error("cannot start the terminal");
  set_term(screen_);
  // The game draws on the terminal's own screen, not the alternate one, so that what it
  // leaves there (an error message, say) is still to be read after it ends. ncurses has
  // queued the switch to the alternate screen already: send it and switch straight back,
  // then take the switches out of the terminal's description so that no suspend, resume or
  // end makes them again.
  if (const std::string leave = terminfo::withoutPadding(terminfo::capability("rmcup")); !leave.empty()) {
    doupdate();
    writeOut(leave);
  }
  for (const char* name : {"smcup", "rmcup"}) terminfo::erase(name);
  // Until its first suspend ncurses takes itself for a low-level terminfo program and writes
  // out its buffer after every cursor movement; one suspend here, resumed by the first frame,
  // lets every frame go out in one write.
  endwin();
  raw();  // Ctrl+C, Ctrl+Z and Ctrl+S arrive as keys
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the bytes are decoded here, not by ncurses
  intrflush(stdscr, FALSE);
  // No peeking at the input during an update (ncurses would write out each piece before
  // every peek): a frame goes out whole, in one write.
  typeahead(-1);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
}

void CursesTerminal::setUpColours() {
  // A description beyond any real terminal's is shown without colours.
  if (!terminfo::colourTablesWithinReach()) return;
  if (has_colors() && start_color() == OK) {
    palette_ = COLORS >= 256 ? Palette::Xterm256 : COLORS >= 16 ? Palette::Ansi16 : Palette::Ansi8;
    // Every cell is drawn with a pair of its own, black background included. Pair 0, which
    // ncurses returns to after every frame, is the terminal's default: leaving a frame then
    // costs one reset of the attributes rather than a reset plus two colours.
    assume_default_colors(-1, -1);
  }
}

void CursesTerminal::setUpCursorStyle() {
  // The cursor's shape by DECSCUSR where the terminal is known to take it.
  const char* term = std::getenv("TERM");
  cursorStyle_ =
      CursorStyle(terminfo::capability("Ss"), terminfo::capability("Se"), term != nullptr ? term : "",
                  [](const char* text, int number) -> const char* { return tiparm(text, number); });

  std::string restore = terminfo::withoutPadding(terminfo::capability("sgr0"));
  if (!terminfo::capability("csr").empty()) restore += "\x1b[r";
  restore += terminfo::withoutPadding(terminfo::capability("cnorm"));
  restore += cursorStyle_.resetBytes();
  terminal_signals::setRestoreBytes(restore);
}

CursesTerminal::~CursesTerminal() { release(); }

void CursesTerminal::release() {
  if (screen_ != nullptr) {
    writeOut(cursorStyle_.giveBack());
    curs_set(1);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }
  windowSize_.putBack();
  terminal_signals::uninstall();
}

// ---- Signals ----------------------------------------------------------------------------

bool CursesTerminal::serviceSignals() {
  bool windowChanged = false;
  if (terminal_signals::takeSuspend()) suspend();
  const bool continued = terminal_signals::takeContinue();
  if (continued) {
    // Whoever had the terminal meanwhile may have changed its modes and contents.
    reset_prog_mode();
    fullRedraw_ = true;
    cursorVisibility_ = -1;
    cursorStyle_.forget();
    windowChanged = true;
  }
  // After a resume too: the window may have changed meanwhile, and told the shell rather than us.
  if (terminal_signals::takeResize() || continued) {
    if (const auto used = usedWindow()) {
      windowSize_.tell(used);
      // ncurses grows one side before it shrinks the other, which for a moment makes a window
      // larger than both the old and the new one: what shrinks shrinks first.
      resizeterm(std::min(LINES, used->rows), std::min(COLS, used->cols));
      resizeterm(used->rows, used->cols);
    }
    fullRedraw_ = true;
    windowChanged = true;
  }
  return windowChanged;
}

void CursesTerminal::suspend() {
  writeOut(cursorStyle_.giveBack());
  const std::int64_t stoppedAt = monotonicMicros();
  terminal_signals::suspendProcess([] {
    curs_set(1);
    endwin();
  });
  stop_.emplace(stoppedAt, monotonicMicros());
  // Here again after SIGCONT, which serviceSignals takes next: the full redraw follows.
}

// ---- Drawing ----------------------------------------------------------------------------

short CursesTerminal::pairOf(int fg, int bg) {
  short& pair = pairs_[pairIndex(fg, bg)];
  if (pair != 0) return pair;
  short termFg = 0;
  short termBg = 0;
  switch (palette_) {
    case Palette::Xterm256:
      termFg = xterm256[fg];
      termBg = xterm256[bg];
      break;
    case Palette::Ansi16:
      termFg = ansi16[fg];
      termBg = ansi16[bg];
      break;
    case Palette::Ansi8:
      termFg = ansi16[fg & 7];
      termBg = ansi16[bg & 7];
      break;
    case Palette::None: return 0;
  }
  if (nextPair_ < std::min(COLOR_PAIRS, pairsUsed) &&
      init_pair(static_cast<short>(nextPair_), termFg, termBg) == OK) {
    pair = static_cast<short>(nextPair_++);
    return pair;
  }
  // Out of pairs (a terminal with few of them): keep at least the background.
  for (int other = 0; other < 16; ++other) {
    const short candidate = pairs_[pairIndex(other, bg)];
    if (candidate != 0) return candidate;
  }
  return 0;
}

CursesTerminal::Look CursesTerminal::lookOf(int fg, int bg, bool blink) {
  unsigned attrs = blink ? A_BLINK : A_NORMAL;
  switch (palette_) {
    case Palette::Ansi8:
      if (fg >= 8) attrs |= A_BOLD;
      return {pairOf(fg & 7, bg & 7), attrs};
    case Palette::None:
      if (fg >= 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      return {0, attrs};
    default: return {pairOf(fg, bg), attrs};
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const): it writes to the terminal
void CursesTerminal::putCell(int y, int x, unsigned char ch, const Look& look) {
  wchar_t text[2] = {L' ', L'\0'};  // NOLINT(cppcoreguidelines-avoid-c-arrays): as setcchar takes it
  if (utf8_)
    text[0] = static_cast<wchar_t>(cp437::toUnicode(ch));
  else if (ch >= 32 && ch < 127)
    text[0] = static_cast<wchar_t>(ch);
  else if (ch != 0 && ch != 255)
    text[0] = L'?';
  cchar_t cell;
  setcchar(&cell, text, static_cast<attr_t>(look.attrs), static_cast<short>(look.pair), nullptr);
  // The bottom-right cell reports an error (the cursor cannot move on) but is written.
  mvwadd_wch(stdscr, y, x, &cell);
}

void CursesTerminal::paintMargin(int top, int left, int shownRows, int border) {
  const Look look = lookOf(7, border, false);
  for (int y = 0; y < LINES; ++y) {
    const bool screenRow = y >= top && y < top + shownRows;
    for (int x = 0; x < COLS; ++x) {
      if (screenRow && x >= left && x < left + Screen::cols) continue;
      putCell(y, x, ' ', look);
    }
  }
}

void CursesTerminal::showSizeRequest() {
  const Look look = lookOf(7, 0, false);
  for (int y = 0; y < LINES; ++y) {
    for (int x = 0; x < COLS; ++x) putCell(y, x, ' ', look);
  }
  const auto text = sizeRequest.substr(0, static_cast<std::size_t>(std::max(COLS, 0)));
  const int x = (COLS - static_cast<int>(text.size())) / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    putCell(LINES / 2, x + static_cast<int>(i), static_cast<unsigned char>(text[i]), look);
  }
  showCursor(CursorShape::Hidden);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::showCursor(CursorShape shape) {
  const int visibility = shape == CursorShape::Hidden ? 0 : shape == CursorShape::Overwrite ? 1 : 2;
  if (visibility != cursorVisibility_) {
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
  writeOut(cursorStyle_.change(shape));
}

void CursesTerminal::setStatusLine(std::string text) {
  if (text == status_) return;
  status_ = std::move(text);
  statusShown_ = false;
}

std::optional<std::pair<std::int64_t, std::int64_t>> CursesTerminal::takeStop() {
  return std::exchange(stop_, std::nullopt);
}

void CursesTerminal::showStatusLine(int row, int left) {
  const Look look = lookOf(0, 7, false);
  for (int col = 0; col < Screen::cols; ++col) {
    const auto at = static_cast<std::size_t>(col);
    putCell(row, left + col, at < status_.size() ? static_cast<unsigned char>(status_[at]) : ' ', look);
  }
}

bool CursesTerminal::tooSmall() {
  if (COLS < Screen::cols || LINES < minimumRows) {
    if (!sizeRequestShown_ || fullRedraw_) {
      if (fullRedraw_) clearok(curscr, TRUE);
      showSizeRequest();
      sizeRequestShown_ = true;
      fullRedraw_ = false;
    }
    return true;
  }
  if (sizeRequestShown_) {
    sizeRequestShown_ = false;
    fullRedraw_ = true;
  }
  return false;
}

void CursesTerminal::present(const Screen& screen, CursorShape cursor) {
  serviceSignals();
  if (tooSmall()) return;
  const int shownRows = LINES >= Screen::rows ? Screen::rows : Screen::viewportRows;
  const int top = LINES >= Screen::rows ? (LINES - Screen::rows) / 2 : 0;
  const int left = (COLS - Screen::cols) / 2;
  if (top != shownTop_ || left != shownLeft_) fullRedraw_ = true;
  // The status line stands on the row below the screen, where there is one.
  const bool statusRow = !status_.empty() && LINES > top + Screen::rows;
  if (!fullRedraw_ && screen.version() == shownVersion_ && cursor == shownCursor_ &&
      (statusShown_ || !statusRow))
    return;

  if (cursor == CursorShape::Hidden) showCursor(cursor);
  if (fullRedraw_) clearok(curscr, TRUE);
  if (fullRedraw_ || screen.border() != shownBorder_) {
    paintMargin(top, left, shownRows, screen.border());
    statusShown_ = false;
  }
  if (statusRow && !statusShown_) showStatusLine(top + Screen::rows, left);
  statusShown_ = true;
  for (int row = 1; row <= shownRows; ++row) {
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell cell = screen.cell(row, col);
      Cell& was =
          shown_[static_cast<std::size_t>(row - 1) * Screen::cols + static_cast<std::size_t>(col - 1)];
      if (!fullRedraw_ && cell == was) continue;
      putCell(top + row - 1, left + col - 1, cell.ch, lookOf(cell.fg, cell.bg, cell.blink));
      was = cell;
    }
  }
  const int cursorRow = std::clamp(screen.cursorRow(), 1, shownRows);
  const int cursorCol = std::clamp(screen.cursorCol(), 1, Screen::cols);
  wmove(stdscr, top + cursorRow - 1, left + cursorCol - 1);
  // A hidden cursor need not be carried to the model's cursor after every frame.
  leaveok(stdscr, cursor == CursorShape::Hidden);
  wnoutrefresh(stdscr);
  doupdate();
  if (cursor != CursorShape::Hidden) showCursor(cursor);

  fullRedraw_ = false;
  shownVersion_ = screen.version();
  shownCursor_ = cursor;
  shownTop_ = top;
  shownLeft_ = left;
  shownBorder_ = screen.border();
}

void CursesTerminal::bell() { beep(); }

// ---- Keys -------------------------------------------------------------------------------

void CursesTerminal::take(std::vector<std::string> decoded, std::deque<std::string>& keys) {
  std::ranges::move(decoded, std::back_inserter(keys));
  // A character the game cannot hold: the PC would refuse the key with a beep.
  if (decoder_.takeDropped() > 0) beep();
}

namespace {
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): read once the terminal is gone
bool terminalWentAway = false;
}  // namespace

bool CursesTerminal::wentAway() { return terminalWentAway; }

void CursesTerminal::readInput(std::deque<std::string>& keys) {
  char bytes[4096];  // NOLINT(cppcoreguidelines-avoid-c-arrays): a read buffer
  const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
  if (got > 0) {
    take(decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)), monotonicMicros()), keys);
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputEnded_ = true;  // end of file, or the terminal hung up (EIO)
  }
}

namespace {

// How long ppoll may sleep from `now` until the wait's end or a half-read key sequence's,
// whichever comes first. Without either it sleeps until the input or the wake pipe speaks,
// and the process is not woken at all.
std::optional<std::int64_t> pollTimeout(std::optional<std::int64_t> until,
                                        std::optional<std::int64_t> sequenceEnd, std::int64_t now) {
  std::optional<std::int64_t> left;
  if (until) left = std::max<std::int64_t>(*until - now, 0);
  if (sequenceEnd) {
    const std::int64_t sequenceLeft = std::max<std::int64_t>(*sequenceEnd - now, 0);
    left = left ? std::min(*left, sequenceLeft) : sequenceLeft;
  }
  return left;
}

}  // namespace

WaitResult CursesTerminal::wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) {
  const std::size_t before = keys.size();
  const bool forever = timeoutMicros < 0;
  const std::int64_t until = monotonicMicros() + std::max<std::int64_t>(timeoutMicros, 0);
  bool looked = false;
  for (;;) {
    // A window change or a resume ends the wait at once, so that the caller's next idle()
    // shows it now rather than when its own wait is over.
    const bool windowChanged = serviceSignals();
    if (const int sig = terminal_signals::terminating(); sig != 0) return {true, 128 + sig};
    if (inputEnded_) {
      // Not an end the player chose: the game ends with the status of a failure.
      terminalWentAway = true;
      return {true, 1};
    }
    const std::int64_t now = monotonicMicros();
    take(decoder_.flush(now), keys);
    if (windowChanged || keys.size() > before || (!forever && looked && now >= until)) return {};

    const std::optional<std::int64_t> waitFor =
        pollTimeout(forever ? std::nullopt : std::optional<std::int64_t>(until), decoder_.deadline(), now);
    const int wake = terminal_signals::wakeDescriptor();
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays): as ppoll takes it
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
    timespec timeout{};
    if (waitFor)
      timeout = {static_cast<time_t>(*waitFor / 1'000'000), static_cast<long>(*waitFor % 1'000'000) * 1000};
    const int ready = ppoll(fds, wake >= 0 ? 2 : 1, waitFor ? &timeout : nullptr, nullptr);
    looked = true;
    if (ready <= 0) continue;
    if (fds[1].revents & POLLIN) terminal_signals::drainWake();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) readInput(keys);
  }
}

}  // namespace nova
