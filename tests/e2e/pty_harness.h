// The real game binary (NOVA_BINARY) in a pseudo-terminal, its output fed into libvterm so a
// test can read the screen as a player sees it: characters, PC colours, cursor, alternate
// screen. Rows and columns are the terminal's, 1-based; in a terminal larger than 80x25 the
// game's screen stands at an offset.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace nova::e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;
inline constexpr Millis defaultTimeout = 10s;

// Bytes a terminal sends for some keys (xterm, normal cursor mode).
namespace key {
inline constexpr std::string_view esc = "\x1b";
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view backspace = "\x7f";
inline constexpr std::string_view up = "\x1b[A", down = "\x1b[B", right = "\x1b[C", left = "\x1b[D";
inline constexpr std::string_view home = "\x1b[H", end = "\x1b[F", insert = "\x1b[2~", del = "\x1b[3~";
inline constexpr std::string_view f1 = "\x1bOP";
inline constexpr std::string_view ctrlC = "\x03", ctrlLeft = "\x1b[1;5D", ctrlRight = "\x1b[1;5C";
}  // namespace key

// What a test expects of a stretch of cells in one row: their characters and, where given,
// the PC colours of every one of them.
inline constexpr int anyColour = -2;
struct Expected {
  int row, col;
  std::string text;  // UTF-8; empty: the colours of the one cell at (row, col)
  int fg = anyColour;
  int bg = anyColour;
};

struct PtyOptions {
  int rows = 25;
  int cols = 80;
  // The window's size as the kernel tells it, when larger than the emulator's (`rows` x `cols`,
  // which then shows its top-left part); 0: the emulator's.
  int windowRows = 0;
  int windowCols = 0;
  std::string term = "xterm-256color";
  // "NAME=value" sets or replaces a variable, "NAME" alone removes it. Set by default:
  // TERM (from `term`), LANG=C.UTF-8, TZ=UTC, NOVACADUCEUS_SOUND=off; LC_*, LINES, COLUMNS
  // and ESCDELAY are removed.
  std::vector<std::string> env = {};
  std::vector<std::string> args = {};
  // The game starts with SIGHUP ignored, as under nohup.
  bool hangUpIgnored = false;
  // Standard input, output and error as the shell can leave them: the terminal, closed
  // ("2>&-"), or the terminal opened again only for reading ("1<$(tty)") or only for writing
  // ("0>$(tty)").
  enum class Use { Terminal, Closed, ReadOnly, WriteOnly };
  std::array<Use, 3> standard = {Use::Terminal, Use::Terminal, Use::Terminal};
  // Standard error into this file (made anew), as "2>FILE" does, rather than the terminal.
  std::string errorFile = {};
  // Standard input from this file, as "<FILE" does, rather than the terminal.
  std::string inputFile = {};
  // Limits the game starts with, as `ulimit -n` and `ulimit -v` (kB) set them; 0: none.
  int openFiles = 0;
  long addressSpaceKb = 0;
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  ~PtySession();  // a game still running is killed
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // ---- Input
  // Writes `bytes` as typed, in one write where the terminal takes them. A lone Esc is followed by a pause
  // longer than the game's Esc timeout, so the next key is not taken for Alt with it.
  void send(std::string_view bytes);

  // ---- Waiting: output is read into the emulator meanwhile
  // True once `ready()` holds; false when `timeout` passes first or the game has ended and
  // its last output did not make it hold.
  bool waitUntil(const std::function<bool()>& ready, Millis timeout = defaultTimeout);
  bool waitForText(std::string_view text, Millis timeout = defaultTimeout);             // anywhere
  bool waitForTextAt(int row, std::string_view text, Millis timeout = defaultTimeout);  // in that row
  // All of `cells` as expected at once (a screen arrives in pieces, so wait for all of it).
  bool waitForCells(const std::vector<Expected>& cells, Millis timeout = defaultTimeout);
  // One line per cell that differs from `cells`; empty when all match.
  std::string mismatches(const std::vector<Expected>& cells) const;
  // Reads output for `duration` (to let the screen settle).
  void pump(Millis duration);

  // ---- The emulated screen
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  std::string rowText(int row) const;  // UTF-8, the full width, blanks included
  std::string textAt(int row, int col, int length) const;
  std::string screenText() const;  // all rows, each ended by '\n'
  char32_t charAt(int row, int col) const;
  // PC colours 0-15 read back through the palette tables (256, 16 or 8 colours with bold for
  // a bright foreground); -1 for the terminal's default colour or one outside the tables.
  int foregroundAt(int row, int col) const;
  int backgroundAt(int row, int col) const;
  bool blinkAt(int row, int col) const;
  struct Cursor {
    int row, col;
    bool visible;
  };
  Cursor cursor() const;
  int cursorShape() const { return cursorShape_; }  // libvterm: 1 block, 2 underline, 3 bar
  bool altScreen() const { return altScreen_; }
  int bells() const { return bells_; }

  // ---- The process
  pid_t pid() const { return pid_; }
  // Sets the terminal's size (the kernel sends SIGWINCH) and the emulator's.
  void resize(int rows, int cols);
  void signal(int sig);
  // Output written to the terminal by someone else (a shell while the game is suspended).
  void writeAsAnotherProgram(std::string_view bytes);
  // Closes the master side, as a terminal window or an ssh connection does when it goes:
  // the kernel hangs the terminal up. Only waitForExit and running make sense afterwards.
  void hangUp();
  // Bytes of output read from the terminal so far.
  std::size_t bytesRead() const { return bytesRead_; }
  // The exit status (128 + signal when a signal ended it), or nothing before `timeout`.
  std::optional<int> waitForExit(Millis timeout = defaultTimeout);
  // The same without reading the game's output meanwhile, as a terminal that stopped reading.
  std::optional<int> waitForExitUnread(Millis timeout = defaultTimeout);
  // Sets the terminal's size (the kernel sends SIGWINCH) without reading what the game wrote
  // before; the emulator keeps its size.
  void resizeUnread(int rows, int cols);
  // Sets the terminal's size to `rows` x `cols` (the kernel sends SIGWINCH) and the emulator's to
  // `shownRows` x `shownCols`: a window larger than the emulator holds, of which it shows the
  // top-left part.
  void resizeBeyond(int rows, int cols, int shownRows, int shownCols);
  // After waitForExit: the game ended by a signal rather than by exiting.
  bool killedBySignal() const { return killedBySignal_; }
  bool running();
  // The game is stopped (suspended by a signal), as /proc tells.
  bool stopped() const;

  // ---- Terminal modes of the pseudo-terminal
  const termios& modesAtStart() const { return modesAtStart_; }
  termios modesNow() const;
  // ICANON, ECHO, ISIG and ICRNL as they were before the game started.
  bool modesRestored() const;

 private:
  bool readOutput(Millis wait);
  void reap(int waitStatus);
  friend struct PtyCallbacks;

  int rows_, cols_;
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;
  bool killedBySignal_ = false;
  termios modesAtStart_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int cursorShape_ = 1;
  int bells_ = 0;
  std::size_t bytesRead_ = 0;
};

// The game run without the pseudo-terminal session, for checks of how it refuses to start.
enum class Stream { Terminal, Pipe, Null };
struct PlainRun {
  int status = -1;  // 128 + signal when a signal ended it
  std::string out;  // what standard output got when it was a pipe
  std::string err;  // standard error, always a pipe
};
PlainRun runPlain(Stream in, Stream out, const std::vector<std::string>& env = {},
                  Millis timeout = defaultTimeout, const std::vector<std::string>& args = {});

// A PC colour 0-15 for a terminal's colour index (256-colour, or one of the 16 ANSI colours
// with bold standing for bright on 8-colour terminals); -1 for an index outside the tables.
int pcColourOfIndex(int index, bool foreground, bool bold);

// `code` appended to `text` as UTF-8.
void appendUtf8(std::string& text, char32_t code);

// How often the process's threads have been switched in so far (voluntary and involuntary
// context switches, summed over /proc/PID/task): each is a wake-up. -1 when unreadable.
long long wakeUpsOf(pid_t pid);
// The threads of the process, as /proc lists them; 0 when unreadable.
int threadsOf(pid_t pid);
// The most memory the process has held at once so far (its peak resident set), in kB; -1 when
// unreadable.
long peakMemoryKbOf(pid_t pid);

// From the start to the distribution screen's first entry: title, S, the menu key.
bool reachFirstEntry(PtySession& game, std::string_view menuKey = "n");

// The game's screen position (row, col) in a terminal of `rows` x `cols`: centred when larger.
inline int gameRow(int rows, int row) { return rows >= 25 ? (rows - 25) / 2 + row : row; }
inline int gameCol(int cols, int col) { return (cols - 80) / 2 + col; }

// ---- Window events and abuse

// The game's rows 1-25 as the terminal shows them at its present size; a row the terminal
// does not show (row 25 on a 24-row terminal) comes back blank.
std::vector<std::string> gameRowsShown(const PtySession& session);
// `cells` given at the game's positions, moved to where a terminal of `rows` x `cols` shows them.
std::vector<Expected> centred(std::vector<Expected> cells, int rows, int cols);
// What the terminal must show again after a window event: the game's rows as they stood
// (rows 1 to `steadyRows`, those that do not change by themselves meanwhile), some cells with
// their colours, the margin in the border colour, and the cursor as it was.
struct ShownScreen {
  std::vector<std::string> rows;
  int steadyRows = 25;
  int border = 0;
  std::vector<Expected> cells;  // at the game's positions
  bool cursorVisible = false;
  int cursorRow = 0, cursorCol = 0, cursorShape = 0;  // at the game's position, when visible
};
// The screen as the terminal shows it now, once the frame being drawn has arrived whole.
ShownScreen captureShown(PtySession& session, int border, std::vector<Expected> cells = {},
                         int steadyRows = 25);
// What the terminal shows otherwise than `shown`, a line each; empty when it shows it all.
std::string differencesFrom(const PtySession& session, const ShownScreen& shown);
// Empty once the terminal shows `shown` again within `deadline`; otherwise what differs, and the
// screen.
std::string notShownAgain(PtySession& session, const ShownScreen& shown, Millis deadline);
// Empty once the terminal shows the request for a larger window, and not `gameText`, within
// `deadline`; otherwise the screen.
std::string noSizeRequest(PtySession& session, std::string_view gameText, Millis deadline);
// Empty when every cell around the game's screen is a blank in `border`, the screen's border
// colour; otherwise how many are not, and the first few.
std::string marginMismatches(const PtySession& session, int border);
// The window resized `changes` times, about 20 ms apart, to sizes from 60x20 to 132x50 (a
// good part of them below 80x24), the last change to `finalRows` x `finalCols`.
void resizeStorm(PtySession& session, std::uint32_t seed, int changes, int finalRows, int finalCols);
// What a terminal and a careless user can send: random bytes, keys' sequences, truncated and
// unknown escape sequences (CSI, SS3, OSC, DCS), mouse reports, typing, invalid UTF-8;
// `fragments` of them, the same for the same seed.
std::string byteStorm(std::uint32_t seed, int fragments);
// Sends `bytes` in pieces of random length (sequences cut anywhere), reading output between.
void sendInPieces(PtySession& session, std::string_view bytes, std::uint32_t seed);
// From whatever screen the game shows, takes it to one of its own ends with the keys that
// lead there (the quit question, the farewell screen, Ctrl+C at an entry, a key after an
// error message), waiting out the timed screens. Empty when the game has ended with status 0
// or 1 (now or before) within `budget`; otherwise what went wrong, with the screen.
std::string endByKnownKeys(PtySession& session, Millis budget = 20s);

}  // namespace nova::e2e
