#include "platform/curses_terminal.h"

// ncurses last, and without its function-like macros (clear, erase, move...), which would
// clash with the names of the screen model.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1  // NOLINT(cppcoreguidelines-macro-usage): ncurses reads it as a macro
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX sigaction and sigset_t
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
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
#include <vector>
// term.h names every capability as a macro; this one is also a member here.
#undef bell

#include "platform/cp437.h"
#include "platform/process_io.h"
#include "platform/terminal_palette.h"

namespace nova {

namespace {

// ---- Signals ----------------------------------------------------------------------------
// The handlers only note what happened and wake wait() through a pipe. The exceptions put the
// terminal back with async-signal-safe calls only and end the process: the crash handler, and
// a terminating signal that the game has not acted on by the next one or by the watchdog.

// What the handlers share with the game can only be globals.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
volatile sig_atomic_t terminateSignal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t suspendWanted = 0;
int wakeRead = -1, wakeWrite = -1;

termios savedModes{};
volatile sig_atomic_t haveSavedModes = 0;
// Exit attributes, reset the scroll region, leave the alternate screen, show the cursor.
char restoreBytes[512];  // NOLINT(cppcoreguidelines-avoid-c-arrays): written from a signal handler
volatile sig_atomic_t restoreLength = 0;
CursesTerminal::LastWords lastWords = nullptr;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Signals that end the game in an orderly way: noted here, the terminal given back by the
// game's own way out, and then the process ends by the same signal (endBySignal).
constexpr std::array<int, 15> terminatingSignals = {SIGTERM,   SIGHUP,  SIGQUIT, SIGINT,  SIGUSR1,
                                                    SIGUSR2,   SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,
                                                    SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// Signals the game itself takes part in: window changes and suspends.
constexpr std::array<int, 3> windowSignals = {SIGWINCH, SIGTSTP, SIGCONT};
// Signals that may come from a fault in the program: the handler puts the terminal back at
// once and the signal's default action follows.
constexpr std::array<int, 7> crashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// Every signal with a handler of ours, with what was there before.
struct Installed {
  int sig;
  struct sigaction previous;
};
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): restoreHandlers undoes them from here
std::vector<Installed> installed;

// A terminating signal that the game has not acted on within this time ends it from the
// handler: the game may be blocked where it never looks at the signal (in a write to a
// terminal that stopped reading, in a library).
constexpr unsigned watchdogSeconds = 1;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): read by the handler
volatile sig_atomic_t alarmIgnoredAtStart = 0;

// The terminal's modes and the restoring bytes, with async-signal-safe calls only. The bytes go
// through a descriptor of their own that does not block: a terminal that stopped reading must
// not hold the process's end up, so they are dropped when the terminal has no room for them.
void restoreFromHandler() {
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  if (restoreLength <= 0) return;
  const auto length = static_cast<std::size_t>(restoreLength);
  const int out = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (out >= 0) {
    [[maybe_unused]] auto ignored = write(out, restoreBytes, length);
    close(out);
    return;
  }
  pollfd room{STDOUT_FILENO, POLLOUT, 0};
  if (poll(&room, 1, 0) == 1 && (room.revents & POLLOUT)) {
    [[maybe_unused]] auto ignored = write(STDOUT_FILENO, restoreBytes, length);
  }
}

// Ends the process by `sig` (one whose default action ends it), without a core file; from a
// handler.
void dieBy(int sig) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void onSignal(int sig) {
  const int savedErrno = errno;
  switch (sig) {
    case SIGWINCH: resized = 1; break;
    case SIGCONT: continued = 1; break;
    case SIGTSTP: suspendWanted = 1; break;
    default:
      if (terminateSignal == 0) {
        // Kept ignored, but for the watchdog.
        if (sig == SIGALRM && alarmIgnoredAtStart) break;
        terminateSignal = sig;
        alarm(watchdogSeconds);
      } else {
        // A second terminating signal, or the watchdog: the game did not get to its own end.
        restoreFromHandler();
        if (lastWords != nullptr) lastWords(128 + terminateSignal);
        dieBy(terminateSignal);
      }
  }
  if (wakeWrite >= 0) {
    const char byte = 0;
    [[maybe_unused]] auto ignored = write(wakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

void onCrash(int sig) {
  restoreFromHandler();
  // The handler was installed to reset itself, so this ends the process the default way.
  signal(sig, SIG_DFL);
  raise(sig);
}

void install(int sig, const struct sigaction& action) {
  struct sigaction previous {};
  if (sigaction(sig, nullptr, &previous) != 0) return;
  // A signal ignored when the game started (SIGHUP under nohup, say) stays ignored; for the
  // hang-up, the failing reads then end the game. SIGALRM is the watchdog's, so the handler
  // takes it and passes over it while no terminating signal is pending.
  if (previous.sa_handler == SIG_IGN) {
    if (sig != SIGALRM) return;
    alarmIgnoredAtStart = 1;
  }
  if (sigaction(sig, &action, nullptr) == 0) installed.push_back({sig, previous});
}

void installHandlers() {
  installed.clear();
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int sig : terminatingSignals) install(sig, action);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, action);
  for (const int sig : windowSignals) install(sig, action);

  struct sigaction crash {};
  crash.sa_handler = onCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (const int sig : crashSignals) install(sig, crash);
}

void restoreHandlers() {
  alarm(0);  // the watchdog's: the game has come to its own end
  for (const Installed& entry : installed) sigaction(entry.sig, &entry.previous, nullptr);
  installed.clear();
}

// ---- Terminal capabilities --------------------------------------------------------------

bool isCapability(const char* capability) {
  // terminfo answers (char*)-1 for a name that is not a string capability.
  return capability != nullptr &&
         // NOLINTNEXTLINE(performance-no-int-to-ptr,cppcoreguidelines-pro-type-reinterpret-cast): that -1
         capability != reinterpret_cast<char*>(-1);
}

std::string capability(const char* name) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): tigetstr takes char* but only reads it
  const char* value = tigetstr(const_cast<char*>(name));
  return isCapability(value) ? value : "";
}

// A capability without its padding marks ("$<5>"), for writing it out directly.
std::string withoutPadding(std::string text) {
  for (auto at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const auto end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

// A descriptor moved above standard error, where no standard stream can take its place.
int aboveStandard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

void setRestoreBytes(const std::string& bytes) {
  restoreLength = 0;
  const std::size_t length = std::min(bytes.size(), sizeof restoreBytes);
  std::copy_n(bytes.begin(), length, restoreBytes);  // counted by restoreLength, no terminator
  restoreLength = static_cast<sig_atomic_t>(length);
}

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

// start_color makes tables as large as the description's colours and pairs say, so a
// description beyond any real terminal's (a broken or hostile one) would take minutes and
// gigabytes; ncurses has no call to ask for fewer, so such a terminal is shown without colours.
constexpr int mostColours = 0x10000;
constexpr int mostDirectColours = 0x1000000;  // RGB terminals: ncurses makes no colour table
constexpr int mostPairs = 0x10000;
// The game's pairs: one per PC foreground and background, made as they are first used.
constexpr int pairsUsed = 256;

constexpr std::size_t pairIndex(int fg, int bg) {
  return static_cast<std::size_t>(fg) * 16 + static_cast<std::size_t>(bg);
}

constexpr int minimumRows = 24;  // rows needed: 80x24 shows rows 1-24
constexpr std::string_view sizeRequest = "Please make the window at least 80x24";

// The most of a window that ncurses is given. It keeps sizes in a short, and some 80 bytes for
// every cell of the window (three copies of it and their bookkeeping), twice over while it
// resizes: a quarter of a million cells, more than any real window has, stay within 50 MB.
// Of a larger window the game uses the top-left part, its screen centred there.
constexpr int mostCols = 1000;
constexpr int mostRows = 1000;
constexpr int mostCells = 250'000;

struct WindowSize {
  // cppcheck-suppress unusedStructMember  // read through the optional usedWindow returns
  int rows;
  // cppcheck-suppress unusedStructMember  // read through the optional usedWindow returns
  int cols;
};

// The part of a window of `rows` x `cols` the game uses.
WindowSize usedPart(int rows, int cols) {
  const int usedCols = std::min(cols, mostCols);
  return {std::min({rows, mostRows, mostCells / usedCols}), usedCols};
}

// The part of the terminal's window the game uses; nothing when the terminal tells no size.
std::optional<WindowSize> usedWindow() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return usedPart(size.ws_row, size.ws_col);
}

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void putBack(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace

std::optional<std::string> CursesTerminal::checkUsable() {
  if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
  if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
  if (!standardInputReadable()) return "standard input is a terminal open only for writing";
  if (!standardOutputWritable()) return "standard output is a terminal open only for reading";
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set";
  const std::string shown = shownSafely(term);
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    if (error == 0) return "unknown terminal type '" + shown + "' (TERM)";
    return "no terminal description found for '" + shown + "' (TERM)";
  }
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): tigetstr takes char* but only reads it
  const bool canPosition = isCapability(tigetstr(const_cast<char*>("cup")));
  del_curterm(cur_term);
  if (!canPosition) return "the terminal type '" + shown + "' cannot position the cursor";
  return std::nullopt;
}

// ---- The cursor's style -----------------------------------------------------------------

namespace {

constexpr std::string_view xtermCursorStyle = "\x1b[%p1%d q";
constexpr std::string_view xtermCursorStyleReset = "\x1b[0 q";

// ESC [, parameter bytes, intermediate bytes and one final byte, and nothing else: what a
// terminal takes as one control sequence and shows nothing of.
bool isOneControlSequence(std::string_view bytes) {
  if (!bytes.starts_with("\x1b[")) return false;
  std::size_t at = 2;
  while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3f) ++at;
  while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2f) ++at;
  return at + 1 == bytes.size() && bytes[at] >= 0x40 && bytes[at] <= 0x7e;
}

}  // namespace

CursorStyle::CursorStyle(std::string_view set, std::string_view reset, std::string_view term, Fill fill)
    : fill_(std::move(fill)) {
  if (!set.empty()) {
    if (takesOneNumber(set)) set_ = set;
  } else if (term.starts_with("xterm")) {
    set_ = xtermCursorStyle;
  }
  if (used()) reset_ = reset.empty() ? xtermCursorStyleReset : reset;
}

bool CursorStyle::takesOneNumber(std::string_view text) {
  // Each pops or pushes numbers, or prints the top one in decimal.
  constexpr std::string_view operators = "d+-*/m&|^=<>AO!~?te;%";
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
    if (++at >= text.size()) return false;
    const char code = text[at++];
    if (code == 'p') {
      // Only the first parameter is given.
      if (at >= text.size() || text[at++] != '1') return false;
    } else if (code == '{') {
      const std::size_t digits = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      if (at == digits || at >= text.size() || text[at++] != '}') return false;
    } else if (operators.find(code) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::string CursorStyle::change(CursorShape shape) {
  if (!used() || shape == CursorShape::Hidden) return {};
  // Blinking underline for overwrite, blinking block for insert, as on the PC.
  const int style = shape == CursorShape::Overwrite ? 3 : 1;
  if (style == shown_) return {};
  const char* filled = fill_ ? fill_(set_.c_str(), style) : nullptr;
  if (filled == nullptr) return {};
  std::string bytes = withoutPadding(filled);
  if (!isOneControlSequence(bytes)) return {};
  shown_ = style;
  return bytes;
}

std::string CursorStyle::giveBack() {
  if (shown_ < 0) return {};
  shown_ = -1;
  return reset_;
}

// ---- The terminal -----------------------------------------------------------------------

CursesTerminal::CursesTerminal() {
  // The user's character set for ncursesw; numbers keep the C locale's decimal point.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  decoder_ = KeyDecoder(KeyDecoder::escTimeoutFrom(std::getenv("ESCDELAY")), utf8_);

  setUpSignals();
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

void CursesTerminal::setUpSignals() {
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = 1;
  int fds[2];  // NOLINT(cppcoreguidelines-avoid-c-arrays): as pipe2 takes it
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = aboveStandard(fds[0]);
    wakeWrite = aboveStandard(fds[1]);
  }
  // Before newterm: ncurses then leaves these signals to us.
  installHandlers();
}

void CursesTerminal::startCurses() {
  // ncurses takes the window's size from LINES and COLUMNS over what the terminal says, as it
  // starts and whenever it resumes after a suspend: they hold the part of the window the game
  // uses for as long as the game holds the terminal. Without a size from the terminal,
  // stale ones are no better than the description's.
  use_env(TRUE);
  use_tioctl(FALSE);
  const auto used = usedWindow();
  setCursesSize(used ? used->rows : 0, used ? used->cols : 0);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) throw std::runtime_error("cannot start the terminal");
  set_term(screen_);
  // The game draws on the terminal's own screen, not the alternate one, so that what it
  // leaves there (an error message, say) is still to be read after it ends. ncurses has
  // queued the switch to the alternate screen already: send it and switch straight back,
  // then take the switches out of the terminal's description so that no suspend, resume or
  // end makes them again.
  if (const std::string leave = withoutPadding(capability("rmcup")); !leave.empty()) {
    doupdate();
    writeOut(leave);
  }
  // ncurses keeps its own copy of the table of capabilities but shares their texts, so they
  // are emptied where they stand.
  for (const char* name : {"smcup", "rmcup"}) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): tigetstr takes char* but only reads it
    if (char* text = tigetstr(const_cast<char*>(name)); isCapability(text)) *text = '\0';
  }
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

void CursesTerminal::setCursesSize(int rows, int cols) {
  if (!sizeSet_) {
    savedLines_ = environmentValue("LINES");
    savedColumns_ = environmentValue("COLUMNS");
    sizeSet_ = true;
  }
  if (rows > 0 && cols > 0) {
    setenv("LINES", std::to_string(rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(cols).c_str(), 1);
  } else {
    unsetenv("LINES");
    unsetenv("COLUMNS");
  }
}

void CursesTerminal::setUpColours() {
  const int colours = tigetnum("colors");
  const bool direct = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || !capability("RGB").empty();
  if (colours > (direct ? mostDirectColours : mostColours) || tigetnum("pairs") > mostPairs) return;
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
      CursorStyle(capability("Ss"), capability("Se"), term != nullptr ? term : "",
                  [](const char* text, int number) -> const char* { return tiparm(text, number); });

  std::string restore = withoutPadding(capability("sgr0"));
  if (!capability("csr").empty()) restore += "\x1b[r";
  restore += withoutPadding(capability("cnorm"));
  restore += cursorStyle_.resetBytes();
  setRestoreBytes(restore);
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
  if (sizeSet_) {
    putBack("LINES", savedLines_);
    putBack("COLUMNS", savedColumns_);
    sizeSet_ = false;
  }
  restoreLength = 0;
  restoreHandlers();
  if (wakeRead >= 0) close(wakeRead);
  if (wakeWrite >= 0) close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

// ---- Signals ----------------------------------------------------------------------------

void CursesTerminal::setLastWords(LastWords words) { lastWords = words; }

void CursesTerminal::endBySignal() {
  const int sig = terminateSignal;
  if (sig == 0) return;
  // The game has put everything back in order already: a core file would show nothing.
  dieBy(sig);
}

bool CursesTerminal::serviceSignals() {
  bool windowChanged = false;
  if (suspendWanted) {
    suspendWanted = 0;
    suspend();
  }
  if (continued) {
    continued = 0;
    // Whoever had the terminal meanwhile may have changed its modes and contents.
    reset_prog_mode();
    fullRedraw_ = true;
    cursorVisibility_ = -1;
    cursorStyle_.forget();
    windowChanged = true;
    resized = 1;  // the window may have changed meanwhile, and told the shell rather than us
  }
  if (resized) {
    resized = 0;
    if (const auto used = usedWindow()) {
      setCursesSize(used->rows, used->cols);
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
  continued = 0;
  curs_set(1);
  endwin();
  // A SIGCONT that came already (the terminal was quick) must not leave us stopped for good.
  if (!continued) raise(SIGSTOP);
  // Here again after SIGCONT; the full redraw follows.
  continued = 1;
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

void CursesTerminal::present(const Screen& screen, CursorShape cursor) {
  serviceSignals();
  if (COLS < Screen::cols || LINES < minimumRows) {
    if (!sizeRequestShown_ || fullRedraw_) {
      if (fullRedraw_) clearok(curscr, TRUE);
      showSizeRequest();
      sizeRequestShown_ = true;
      fullRedraw_ = false;
    }
    return;
  }
  if (sizeRequestShown_) {
    sizeRequestShown_ = false;
    fullRedraw_ = true;
  }
  const int shownRows = LINES >= Screen::rows ? Screen::rows : Screen::viewportRows;
  const int top = LINES >= Screen::rows ? (LINES - Screen::rows) / 2 : 0;
  const int left = (COLS - Screen::cols) / 2;
  if (top != shownTop_ || left != shownLeft_) fullRedraw_ = true;
  if (!fullRedraw_ && screen.version() == shownVersion_ && cursor == shownCursor_) return;

  if (cursor == CursorShape::Hidden) showCursor(cursor);
  if (fullRedraw_) clearok(curscr, TRUE);
  if (fullRedraw_ || screen.border() != shownBorder_) paintMargin(top, left, shownRows, screen.border());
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
    if (terminateSignal != 0) return {true, 128 + terminateSignal};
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
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays): as ppoll takes it
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    timespec timeout{};
    if (waitFor)
      timeout = {static_cast<time_t>(*waitFor / 1'000'000), static_cast<long>(*waitFor % 1'000'000) * 1000};
    const int ready = ppoll(fds, wakeRead >= 0 ? 2 : 1, waitFor ? &timeout : nullptr, nullptr);
    looked = true;
    if (ready <= 0) continue;
    if (fds[1].revents & POLLIN) {
      char drain[64];  // NOLINT(cppcoreguidelines-avoid-c-arrays): a read buffer
      while (read(wakeRead, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) readInput(keys);
  }
}

}  // namespace nova
