/*
 * Runs the game's binary as a child process, either on a pseudo-terminal with libvterm as the
 * screen or on plain pipes, and reports what it showed and how it ended. Output travels from the
 * pty master through readOutput into the emulator, whose cells the text, colour and cursor queries
 * read. A screen query therefore sees nothing new until a wait, pump or send has read the master.
 * The waits share one loop that alternates between testing a condition, checking the child with
 * waitpid and reading. The helpers after runPlain build on this to compare screens across resizes,
 * produce repeatable input storms and lead the game to its end.
 */
#include "pty_harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace nova::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The terminal contract's colour tables, kept here independently of the game's copy.
constexpr std::array<int, 16> xterm256 = {16, 19, 34, 37, 124, 127, 130, 145,
                                          59, 63, 83, 87, 203, 207, 227, 231};
// The position in the table is the PC colour and the value is the terminal's index: ANSI 4 stands
// at position 1, so it reads as PC colour 1.
constexpr std::array<int, 16> ansi16 = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Gives -1 for a default colour and for a direct RGB one, so that neither can pass for one of the
// sixteen PC colours.
int pcColourOf(const VTermColor& colour, bool foreground, bool bold) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  return pcColourOfIndex(colour.indexed.idx, foreground, bold);
}


// Decodes UTF-8 so that mismatches can count one screen column per code point. The lead byte gives
// the length and the mask keeps its payload bits: for E2 82 AC the length is 3 and the mask 0x0F,
// so the code grows from 2 to 0x82 to 0x20AC. A sequence cut off by the end of the text yields the
// bits it has, and the loop ends.
std::u32string utf32Of(std::string_view text) {
  std::u32string codes;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
    codes.push_back(code);
    i += static_cast<std::size_t>(length);
  }
  return codes;
}

// An entry without '=' is returned whole, because find gives npos; environmentFor relies on this
// for settings that only remove a variable.
std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The child's environment: ours, made predictable, then the test's own settings.
std::vector<std::string> environmentFor(const std::string& term, const std::vector<std::string>& extra) {
  // LINES, COLUMNS and ESCDELAY are dropped and not set again below, so the game sees them only
  // when a test passes them.
  static const std::vector<std::string> replaced = {
      "TERM", "LANG", "TZ", "LINES", "COLUMNS", "ESCDELAY", "NOVACADUCEUS_SOUND"};
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = nameOf(text);
    // LC_ variables must go as well, since LC_ALL or LC_CTYPE from the tester's shell would
    // override the LANG set below.
    if (name.starts_with("LC_") || std::find(replaced.begin(), replaced.end(), name) != replaced.end())
      continue;
    env.push_back(text);
  }
  for (const std::string& setting : {"TERM=" + term, std::string("LANG=C.UTF-8"), std::string("TZ=UTC"),
                                     std::string("NOVACADUCEUS_SOUND=off")}) {
    env.push_back(setting);
  }
  // A test's setting first removes any entry of the same name, so no name appears twice and the
  // last setting wins. "TERM=dumb" replaces the terminal type, while a bare "TERM" leaves the
  // variable unset.
  for (const std::string& setting : extra) {
    const std::string name = nameOf(setting);
    std::erase_if(env, [&](const std::string& e) { return nameOf(e) == name; });
    if (setting.find('=') != std::string::npos) env.push_back(setting);
  }
  return env;
}

// The pointers lead into the given strings, so the vector must outlive them and stay unchanged
// until execve. The closing null is what tells execve where the list ends.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, before exec: signals as a fresh process has them, and no core files from
// the tests that crash the game on purpose.
void resetSignals() {
  // The core limit, the signal mask and ignored signals all survive exec, so whatever the test
  // runner was started with would otherwise reach the game.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH}) {
    signal(sig, SIG_DFL);
  }
}

// Follows the shell's convention: a normal exit keeps its code and death by signal 15 becomes 128
// + 15 = 143. A wait status that is neither gives -1.
int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// Writes everything to a non-blocking descriptor, waiting up to 100 ms at a time for room. Unlike
// PtySession::send it must not read the game's output meanwhile: it is called from the emulator's
// output callback, while readOutput is still feeding that emulator.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 100);
    } else if (n < 0 && errno != EINTR) {
      throw std::runtime_error(std::string("pty write: ") + std::strerror(errno));
    }
  }
}

}  // namespace

// Indices from 16 up are looked up in the 256-colour table and lower ones in the ANSI table; the
// two tables share no value, so the index alone decides. An index in neither table gives -1, which
// makes an unexpected colour show up as a mismatch.
int pcColourOfIndex(int index, bool foreground, bool bold) {
  if (index >= 16) {
    const auto at = std::find(xterm256.begin(), xterm256.end(), index);
    return at == xterm256.end() ? -1 : static_cast<int>(at - xterm256.begin());
  }
  const auto at = std::find(ansi16.begin(), ansi16.end(), index);
  if (at == ansi16.end()) return -1;
  // Bold ANSI 4 as a foreground is position 1, plus 8, so PC colour 9. A background stays at 1
  // whatever the bold attribute says.
  const int pc = static_cast<int>(at - ansi16.begin());
  // An 8-colour terminal shows the bright foregrounds as bold low colours.
  return foreground && bold && pc < 8 ? pc + 8 : pc;
}

// The inverse of utf32Of, used to turn screen cells back into text. 0x20AC takes the three-byte
// branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
void appendUtf8(std::string& text, char32_t code) {
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (code >> 18)));
    text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Each thread has one numbered folder under task, and the test on '.' leaves out the two directory
// links. A process that is gone counts as 0 threads.
int threadsOf(pid_t pid) {
  DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (tasks == nullptr) return 0;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

// Adds up the voluntary and forced context switches of the threads that exist now. A thread that
// has ended no longer contributes, so two readings compare well only while the same threads live.
// The result is -1 when the process cannot be looked up.
long long wakeUpsOf(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return -1;
  long long total = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream status(tasks + "/" + entry->d_name + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
        total += std::stoll(line.substr(line.find(':') + 1));
    }
  }
  closedir(dir);
  return total;
}

// VmHWM is the peak resident size, which the kernel gives in kB; stol skips the blanks before the
// number and stops at the unit. The result is -1 when the line is not there, as for a process that
// has ended, so read it while the game runs.
long peakMemoryKbOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

// Each key is sent only once the screen that takes it has appeared, and the first screen that
// fails to come ends the walk with false. menuKey is the answer to the instructions question and
// must be one that leads on to the first entry.
bool reachFirstEntry(PtySession& game, std::string_view menuKey) {
  if (!game.waitForText("Press 'S'")) return false;
  game.send("s");
  if (!game.waitForText("Instructions (Y/N) ?")) return false;
  game.send(menuKey);
  return game.waitForText("To Engines ?");
}

// libvterm's callbacks, which keep what the screen cells do not: cursor, screen, bells.
struct PtyCallbacks {
  // The user pointer is the session registered with the emulator. Properties not listed are
  // accepted and ignored; the listed ones are stored here because the cursor and screen queries
  // read them from the session.
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        session->cursorVisible_ = value->boolean;
        break;
      case VTERM_PROP_ALTSCREEN:
        session->altScreen_ = value->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        session->cursorShape_ = value->number;
        break;
      default:
        break;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // What the emulator answers to queries goes back to the game, as a terminal's would.
  static void output(const char* bytes, std::size_t length, void* user) {
    writeAll(static_cast<PtySession*>(user)->master_, std::string_view(bytes, length));
  }
  // One table serves all sessions, since the callbacks find theirs through the user pointer. It is
  // static because libvterm keeps the pointer to it instead of copying the table.
  static const VTermScreenCallbacks* screen() {
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = settermprop;
      c.bell = bell;
      return c;
    }();
    return &callbacks;
  }
};

// Prepares the terminal, the emulator and the argument lists first and forks last, so the child
// only has to set up its descriptors and limits and then exec. The window size told to the kernel
// may differ from the emulator's size when windowRows or windowCols is given.
PtySession::PtySession(PtyOptions options) : rows_(options.rows), cols_(options.cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.windowRows > 0 ? options.windowRows : rows_);
  size.ws_col = static_cast<unsigned short>(options.windowCols > 0 ? options.windowCols : cols_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  // Close-on-exec keeps both ends out of any program started later. If another process held a copy
  // of the master, closing ours in hangUp would not hang up the game's terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // readOutput reads until nothing is left; on a blocking master its last read would wait for the
  // game to write again.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Must be read before the game starts, because modesRestored compares the final modes with
  // these.
  tcgetattr(slave_, &modesAtStart_);

  vterm_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vterm_, 1);
  // The emulator now holds this object's address, as the screen callbacks do below, so the session
  // must stay where it was built.
  vterm_output_set_callback(vterm_, PtyCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, PtyCallbacks::screen(), this);
  // The reset comes after the callbacks are registered, because it reports the starting cursor
  // state through them.
  vterm_screen_reset(screen_, 1);

  std::vector<std::string> env = environmentFor(options.term, options.env);
  std::vector<std::string> argv = {NOVA_BINARY};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  auto envp = pointersTo(env);
  auto argp = pointersTo(argv);

  // The parent keeps its slave descriptor, so the modes can be read after the game ends.
  const int childSlave = dup(slave_);
  const std::string slaveName = ttyname(slave_);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    close(master_);
    resetSignals();
    // Has to follow resetSignals, which puts SIGHUP back to its default. An ignored signal stays
    // ignored across exec, as under nohup.
    if (options.hangUpIgnored) ::signal(SIGHUP, SIG_IGN);
    // Starts a new session with the pty as its controlling terminal and as descriptors 0 to 2.
    // Without that, Ctrl-C, window changes and a hang-up would not reach the game as signals.
    // Failures in this set-up exit with 126, a failed exec with 127, and _exit keeps the child
    // from running the test program's own exit handlers.
    if (login_tty(childSlave) != 0) _exit(126);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      const auto use = options.standard[static_cast<std::size_t>(fd)];
      if (use == PtyOptions::Use::Terminal) continue;
      close(fd);
      if (use == PtyOptions::Use::Closed) continue;
      const int again = open(slaveName.c_str(), use == PtyOptions::Use::ReadOnly ? O_RDONLY : O_WRONLY);
      if (again < 0) _exit(126);
      // open takes the lowest free number, which is not fd when a lower stream was closed. With
      // {Closed, ReadOnly, Terminal}, reopening descriptor 1 yields 0; it is copied to 1 and 0 is
      // closed again, so standard input stays closed.
      if (again != fd) {
        dup2(again, fd);
        close(again);
      }
    }
    // The files are put in place after the loop above, so they replace whatever it chose for that
    // stream. The copy made by dup2 does not carry close-on-exec and so reaches the game.
    if (!options.inputFile.empty()) {
      const int in = open(options.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
      if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(126);
      close(in);
    }
    if (!options.errorFile.empty()) {
      const int err = open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
      close(err);
    }
    if (options.openFiles > 0) {
      // Descriptors inherited from the test runner would use up the small limit. With only 0 to 2
      // open, a limit of 4 leaves the game exactly one more. The limit comes after the opens
      // above, which need descriptors themselves, and setting the hard limit too keeps an ordinary
      // process from raising it again.
      for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
      const rlimit files{static_cast<rlim_t>(options.openFiles), static_cast<rlim_t>(options.openFiles)};
      setrlimit(RLIMIT_NOFILE, &files);
    }
    if (options.addressSpaceKb > 0) {
      const rlimit space{static_cast<rlim_t>(options.addressSpaceKb) * 1024,
                         static_cast<rlim_t>(options.addressSpaceKb) * 1024};
      // Set right before exec, so it weighs on the game's loading and run and not on the steps
      // above. The option counts in kB, the limit in bytes.
      setrlimit(RLIMIT_AS, &space);
    }
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  // Only the duplicate is closed. As slave_ stays open, the master reports no hang-up when the
  // game ends, so the end is noticed through waitpid in running and not through a failed read.
  close(childSlave);
}

// A game still running is killed with SIGKILL, which it cannot catch, and then waited for, so that
// no zombie is left. The master may already be -1 after hangUp.
PtySession::~PtySession() {
  if (running()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtySession::send(std::string_view bytes) {
  // Compared before the loop, which consumes bytes.
  const bool loneEsc = bytes == key::esc;
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      readOutput(10ms);  // the game may be waiting for its output to be read first
    } else if (n < 0 && errno != EINTR) {
      throw std::runtime_error(std::string("pty write: ") + std::strerror(errno));
    }
  }
  // Bytes following an escape at once would look like the rest of a key sequence, so the game gets
  // 80 ms to take it as a key by itself.
  if (loneEsc) pump(80ms);
}

// Waits up to the given time for output, then takes everything there is; zero only looks. Returns
// true only if bytes reached the emulator, which lets callers drain with an empty loop. Feeding
// the emulator may also send its answers to the game through the output callback.
bool PtySession::readOutput(Millis wait) {
  pollfd in{master_, POLLIN, 0};
  if (poll(&in, 1, static_cast<int>(wait.count())) <= 0) return false;
  bool any = false;
  char bytes[8192];
  for (;;) {
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) break;
    vterm_input_write(vterm_, bytes, static_cast<std::size_t>(n));
    bytesRead_ += static_cast<std::size_t>(n);
    any = true;
  }
  return any;
}

// Lasts the full duration even when the game is silent, unlike waitUntil, which ends as soon as
// its condition holds.
void PtySession::pump(Millis duration) {
  const auto until = Clock::now() + duration;
  for (auto now = Clock::now(); now < until; now = Clock::now()) {
    // The cast cuts off fractions, so 0.4 ms left would become a poll of 0 and a busy loop; the
    // added millisecond prevents that.
    readOutput(std::min<Millis>(std::chrono::duration_cast<Millis>(until - now) + 1ms, 20ms));
  }
}

// The condition is tested before the clock, so even a timeout of zero tests it once. It should
// depend on state that reading the terminal changes, as it is tested again after each read of at
// most 20 ms.
bool PtySession::waitUntil(const std::function<bool()>& ready, Millis timeout) {
  const auto until = Clock::now() + timeout;
  for (;;) {
    if (ready()) return true;
    if (!running()) {
      // What the game wrote before it ended may still be in the pty, so it is drained and the
      // condition gets a last test on the final screen. A game that has ended can thus still give
      // true.
      while (readOutput(0ms)) {
      }
      return ready();
    }
    const auto now = Clock::now();
    if (now >= until) return false;
    readOutput(std::min<Millis>(std::chrono::duration_cast<Millis>(until - now) + 1ms, 20ms));
  }
}

bool PtySession::waitForText(std::string_view text, Millis timeout) {
  // screenText puts a newline after each row, so a text broken over two rows is not found.
  return waitUntil([&] { return screenText().find(text) != std::string::npos; }, timeout);
}

bool PtySession::waitForTextAt(int row, std::string_view text, Millis timeout) {
  return waitUntil([&] { return rowText(row).find(text) != std::string::npos; }, timeout);
}

bool PtySession::waitForCells(const std::vector<Expected>& cells, Millis timeout) {
  return waitUntil([&] { return mismatches(cells).empty(); }, timeout);
}

// Returns one line for each cell that differs and an empty string when all agree, which is what
// waitForCells waits for. A text covers one column per code point: "? 75 " at column 22 checks
// columns 22 to 26. An empty text checks only the colours of a single cell.
std::string PtySession::mismatches(const std::vector<Expected>& cells) const {
  std::string report;
  for (const Expected& expected : cells) {
    std::u32string codes = utf32Of(expected.text);
    const bool coloursOnly = codes.empty();
    const std::size_t count = coloursOnly ? 1 : codes.size();
    for (std::size_t i = 0; i < count; ++i) {
      const int col = expected.col + static_cast<int>(i);
      const int fg = foregroundAt(expected.row, col), bg = backgroundAt(expected.row, col);
      const bool charOk = coloursOnly || charAt(expected.row, col) == codes[i];
      const bool fgOk = expected.fg == anyColour || fg == expected.fg;
      const bool bgOk = expected.bg == anyColour || bg == expected.bg;
      if (charOk && fgOk && bgOk) continue;
      std::string shown;
      appendUtf8(shown, charAt(expected.row, col));
      std::string wanted;
      if (!coloursOnly) appendUtf8(wanted, codes[i]);
      report += "(" + std::to_string(expected.row) + "," + std::to_string(col) + "): '" + shown + "' " +
                std::to_string(fg) + " on " + std::to_string(bg) + ", expected '" + wanted + "' " +
                std::to_string(expected.fg) + " on " + std::to_string(expected.bg) + "\n";
    }
  }
  return report;
}

namespace {

// Callers count rows and columns from 1, libvterm from 0. A position outside the screen gives a
// zeroed cell, which charAt turns into a blank, so checks after a resize need no bounds of their
// own.
VTermScreenCell cellOf(VTermScreen* screen, int rows, int cols, int row, int col) {
  VTermScreenCell cell{};
  if (row < 1 || row > rows || col < 1 || col > cols) return cell;
  vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &cell);
  return cell;
}

}  // namespace

char32_t PtySession::charAt(int row, int col) const {
  const auto cell = cellOf(screen_, rows_, cols_, row, col);
  // A cell never written to or erased holds 0, which looks the same on a terminal as a space.
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

// Stops at the right edge, so the result can be shorter than asked: five characters from column 78
// of an 80-column screen give three.
std::string PtySession::textAt(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length && c <= cols_; ++c) appendUtf8(text, charAt(row, c));
  return text;
}

std::string PtySession::rowText(int row) const { return textAt(row, 1, cols_); }

std::string PtySession::screenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += rowText(row) + '\n';
  return text;
}

int PtySession::foregroundAt(int row, int col) const {
  const auto cell = cellOf(screen_, rows_, cols_, row, col);
  return pcColourOf(cell.fg, true, cell.attrs.bold);
}

int PtySession::backgroundAt(int row, int col) const {
  const auto cell = cellOf(screen_, rows_, cols_, row, col);
  // Bold is not passed on, because it brightens only the foreground.
  return pcColourOf(cell.bg, false, false);
}

bool PtySession::blinkAt(int row, int col) const {
  return cellOf(screen_, rows_, cols_, row, col).attrs.blink;
}

// The position comes from the emulator and is shifted to count from 1; the visibility is what the
// property callback stored last.
PtySession::Cursor PtySession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.row + 1, pos.col + 1, cursorVisible_};
}

void PtySession::resize(int rows, int cols) { resizeBeyond(rows, cols, rows, cols); }

// Tells the game one window size while the emulator shows another. The order matters: output drawn
// for the old size is read first, then the emulator changes, and only then does the kernel tell
// the game, so its redraw meets a screen of the new size.
void PtySession::resizeBeyond(int rows, int cols, int shownRows, int shownCols) {
  while (readOutput(0ms)) {
  }
  rows_ = shownRows;
  cols_ = shownCols;
  vterm_set_size(vterm_, shownRows, shownCols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel signals SIGWINCH to the game
}

// Bytes written to the slave side come out of the master among the game's own output, as when
// another process writes to the same terminal. They appear in the emulator at the next read.
void PtySession::writeAsAnotherProgram(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(slave_, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void PtySession::hangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;  // poll() passes over it: waiting just sleeps
}

// The check matters because a pid that has been reaped can be given to another process.
void PtySession::signal(int sig) {
  if (running()) kill(pid_, sig);
}

void PtySession::reap(int waitStatus) {
  exitStatus_ = statusOf(waitStatus);
  // Kept apart from the status, since a game that calls exit(143) and one killed by SIGTERM both
  // give 143.
  killedBySignal_ = WIFSIGNALED(waitStatus);
}

// Asks the kernel without blocking and records the end the first time it is seen. A child can be
// reaped only once, so later calls must answer from exitStatus_.
bool PtySession::running() {
  if (exitStatus_) return false;
  int status = 0;
  const pid_t reaped = waitpid(pid_, &status, WNOHANG);
  if (reaped == pid_ && (WIFEXITED(status) || WIFSIGNALED(status))) {
    reap(status);
    return false;
  }
  return true;
}

bool PtySession::stopped() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The second field of stat is the program name in brackets, which may itself contain brackets or
  // spaces, so the last ')' is sought. The state letter stands two characters after it, and 'T'
  // means stopped by a signal.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

// Keeps reading while it waits, since a game blocked on a full terminal could never end. The rest
// is drained afterwards so that the last screen can be examined. The result is empty if the game
// still runs at the timeout; with 0 ms the child is still checked once.
std::optional<int> PtySession::waitForExit(Millis timeout) {
  const auto until = Clock::now() + timeout;
  while (running() && Clock::now() < until) readOutput(10ms);
  while (readOutput(0ms)) {
  }
  return exitStatus_;
}

// Leaves the terminal unread, so a game blocked in a write stays blocked and has to be ended by
// something else.
std::optional<int> PtySession::waitForExitUnread(Millis timeout) {
  const auto until = Clock::now() + timeout;
  while (running() && Clock::now() < until) std::this_thread::sleep_for(5ms);
  return exitStatus_;
}

// Changes only the window size the game sees. The emulator, rows() and cols() keep their old
// values, and no pending output is taken, so each redraw helps to fill the terminal's buffers.
void PtySession::resizeUnread(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);
}

termios PtySession::modesNow() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

// Compares only line mode, echo, signal keys and the mapping of carriage return to newline; a
// difference in any other flag is not reported. It works after the game has ended because the
// session keeps its slave descriptor.
bool PtySession::modesRestored() const {
  const termios now = modesNow();
  constexpr tcflag_t localFlags = ICANON | ECHO | ISIG;
  return (now.c_lflag & localFlags) == (modesAtStart_.c_lflag & localFlags) &&
         (now.c_iflag & ICRNL) == (modesAtStart_.c_iflag & ICRNL);
}

// Runs the program once without an emulator and collects its standard error, and its standard
// output if that is a pipe. A terminal is opened only when a stream asks for one, and what is
// written to it is thrown away.
PlainRun runPlain(Stream in, Stream out, const std::vector<std::string>& env, Millis timeout,
                  const std::vector<std::string>& args) {
  int terminalMaster = -1, terminalSlave = -1;
  if (in == Stream::Terminal || out == Stream::Terminal) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&terminalMaster, &terminalSlave, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty");
    fcntl(terminalMaster, F_SETFL, fcntl(terminalMaster, F_GETFL) | O_NONBLOCK);
  }
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if (pipe(errPipe) != 0 || (out == Stream::Pipe && pipe(outPipe) != 0)) throw std::runtime_error("pipe");
  auto streamFd = [&](Stream stream, int pipeEnd) {
    switch (stream) {
      case Stream::Terminal:
        return terminalSlave;
      case Stream::Pipe:
        return pipeEnd;
      case Stream::Null:
        return open("/dev/null", O_RDWR);
    }
    return -1;
  };
  const int inFd = streamFd(in == Stream::Pipe ? Stream::Null : in, -1);  // an input pipe would be empty
  const int outFd = streamFd(out, outPipe[1]);

  std::vector<std::string> environment = environmentFor("xterm-256color", env);
  std::vector<std::string> argv = {NOVA_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  auto envp = pointersTo(environment);
  auto argp = pointersTo(argv);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    resetSignals();
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    // Closes the child's spare copies of the pipe ends and of the terminal; a write end left open
    // would keep the reader from seeing the end of the output.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  // The parent must drop its write ends too, or the pipes would never report their end and the
  // loop below would run to the timeout. The terminal's slave is left alone here, as input and
  // output may share that one descriptor, and is closed at the end.
  if (in != Stream::Terminal && inFd >= 0) close(inFd);
  if (out == Stream::Null) close(outFd);
  if (outPipe[1] >= 0) close(outPipe[1]);
  close(errPipe[1]);

  PlainRun result;
  std::vector<std::pair<int, std::string*>> readers = {{errPipe[0], &result.err}};
  if (outPipe[0] >= 0) readers.emplace_back(outPipe[0], &result.out);
  const auto until = Clock::now() + timeout;
  int waitStatus = 0;
  bool exited = false;
  // Both pipes and the terminal are read in turn, so the program cannot get stuck on one full
  // buffer while another is being waited for. The 20 ms poll also sets how often the exit is
  // checked.
  while (Clock::now() < until) {
    std::vector<pollfd> fds;
    for (const auto& reader : readers) fds.push_back({reader.first, POLLIN, 0});
    if (terminalMaster >= 0) fds.push_back({terminalMaster, POLLIN, 0});  // drained, so writes never block
    poll(fds.data(), fds.size(), 20);
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char bytes[4096];
      const ssize_t n = read(fds[i].fd, bytes, sizeof bytes);
      if (i < readers.size()) {
        if (n > 0)
          readers[i].second->append(bytes, static_cast<std::size_t>(n));
        else
          readers[i].first = -1;
      }
    }
    // Finished readers are only marked inside the loop and removed here, because index i must mean
    // the same entry in fds and readers throughout.
    std::erase_if(readers, [](const auto& reader) { return reader.first < 0; });
    if (!exited && waitpid(pid, &waitStatus, WNOHANG) == pid) exited = true;
    // The exit alone is not enough: output may still wait in the pipes, so both must also have
    // reached their end.
    if (exited && readers.empty()) break;
  }
  // At the timeout the program is killed, which normally shows as status 128 + 9 = 137.
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &waitStatus, 0);
  }
  result.status = statusOf(waitStatus);
  close(errPipe[0]);
  if (outPipe[0] >= 0) close(outPipe[0]);
  if (terminalMaster >= 0) close(terminalMaster);
  if (terminalSlave >= 0) close(terminalSlave);
  return result;
}

// ---- Window events and abuse

std::vector<std::string> gameRowsShown(const PtySession& session) {
  // Always gives 25 rows, counted from the game's own first row, so screens of different window
  // sizes can be compared. A row below the window's edge counts as 80 blanks.
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    const int at = gameRow(session.rows(), row);
    rows.push_back(at <= session.rows() ? session.textAt(at, gameCol(session.cols(), 1), 80)
                                        : std::string(80, ' '));
  }
  return rows;
}

// Moves cells given in the game's coordinates to where they stand in a window of this size; the
// copy leaves the caller's list as it was.
std::vector<Expected> centred(std::vector<Expected> cells, int rows, int cols) {
  for (Expected& cell : cells) {
    cell.row = gameRow(rows, cell.row);
    cell.col = gameCol(cols, cell.col);
  }
  return cells;
}

// Checks that each cell outside the game's 80 columns and 25 rows, or 24 in a lower window, is a
// blank on the border colour. All wrong cells are counted, but only the first four are listed, to
// keep the message short.
std::string marginMismatches(const PtySession& session, int border) {
  const int rows = session.rows(), cols = session.cols();
  const int top = gameRow(rows, 1), bottom = top + (rows >= 25 ? 25 : 24) - 1;
  const int left = gameCol(cols, 1), right = left + 79;
  int wrong = 0;
  std::string first;
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      if (row >= top && row <= bottom && col >= left && col <= right) continue;
      if (session.charAt(row, col) == U' ' && session.backgroundAt(row, col) == border) continue;
      if (++wrong <= 4) {
        first += " (" + std::to_string(row) + "," + std::to_string(col) + ") in " +
                 std::to_string(session.backgroundAt(row, col));
      }
    }
  }
  if (wrong == 0) return "";
  return "margin: " + std::to_string(wrong) + " cells are not blanks in colour " + std::to_string(border) +
         ":" + first + "\n";
}

// Reads for 50 ms so that drawing under way can arrive, then keeps the cursor relative to the
// game's first cell. If game row 1 is on screen row 13, a cursor on row 22 is stored as 22 - 13 +
// 1 = 10, and differencesFrom maps it back for the window of that moment.
ShownScreen captureShown(PtySession& session, int border, std::vector<Expected> cells, int steadyRows) {
  session.pump(50ms);
  const auto cursor = session.cursor();
  return {gameRowsShown(session),
          steadyRows,
          border,
          std::move(cells),
          cursor.visible,
          cursor.row - gameRow(session.rows(), 1) + 1,
          cursor.col - gameCol(session.cols(), 1) + 1,
          session.cursorShape()};
}

std::string differencesFrom(const PtySession& session, const ShownScreen& shown) {
  std::string report;
  const auto rows = gameRowsShown(session);
  // Rows after steadyRows are not compared, nor is row 25 in a window too low to show it.
  const int lastShown = std::min(shown.steadyRows, session.rows() >= 25 ? 25 : 24);
  for (int row = 1; row <= lastShown; ++row) {
    const auto i = static_cast<std::size_t>(row - 1);
    if (rows[i] != shown.rows[i])
      report += "row " + std::to_string(row) + ": '" + rows[i] + "', was '" + shown.rows[i] + "'\n";
  }
  report += session.mismatches(centred(shown.cells, session.rows(), session.cols()));
  report += marginMismatches(session, shown.border);
  const auto cursor = session.cursor();
  const int row = gameRow(session.rows(), shown.cursorRow), col = gameCol(session.cols(), shown.cursorCol);
  if (cursor.visible != shown.cursorVisible) {
    // Position and shape are compared only when the cursor is visible both then and now; a hidden
    // cursor may stand anywhere.
    report += std::string("cursor ") + (cursor.visible ? "shown" : "hidden") + "\n";
  } else if (cursor.visible &&
             (cursor.row != row || cursor.col != col || session.cursorShape() != shown.cursorShape)) {
    report += "cursor at (" + std::to_string(cursor.row) + "," + std::to_string(cursor.col) + ") shape " +
              std::to_string(session.cursorShape()) + ", expected (" + std::to_string(row) + "," +
              std::to_string(col) + ") shape " + std::to_string(shown.cursorShape) + "\n";
  }
  return report;
}

// Empty means the screen came back in time. Otherwise the differences are worked out once more, so
// the message describes the screen as it is at the deadline.
std::string notShownAgain(PtySession& session, const ShownScreen& shown, Millis deadline) {
  if (session.waitUntil([&] { return differencesFrom(session, shown).empty(); }, deadline)) return "";
  return "not shown again within " + std::to_string(deadline.count()) + " ms:\n" +
         differencesFrom(session, shown) + session.screenText();
}

std::string noSizeRequest(PtySession& session, std::string_view gameText, Millis deadline) {
  const bool shown = session.waitUntil(
      [&] {
        const std::string text = session.screenText();
        // Both conditions are needed: the request must be there and the game's own text gone, so a
        // message drawn over a remaining game screen does not pass.
        return text.find("80x24") != std::string::npos && text.find(gameText) == std::string::npos;
      },
      deadline);
  if (shown) return "";
  return "no request for a larger window within " + std::to_string(deadline.count()) + " ms:\n" +
         session.screenText();
}

void resizeStorm(PtySession& session, std::uint32_t seed, int changes, int finalRows, int finalCols) {
  std::mt19937 random(seed);
  // Starts at 1 because the final size is one of the changes: 10 means nine random sizes and then
  // the given one. The random ones run from 20 to 50 rows and from 60 to 132 columns. Nothing is
  // read after the last resize, so the caller has to wait for the redraw.
  for (int i = 1; i < changes; ++i) {
    session.resize(20 + static_cast<int>(random() % 31), 60 + static_cast<int>(random() % 73));
    session.pump(20ms);
  }
  session.resize(finalRows, finalCols);
}

std::string byteStorm(std::uint32_t seed, int fragments) {
  static const std::vector<std::string> keySequences = {
      "\x1b[A",    "\x1b[B",  "\x1b[C",      "\x1b[D",  "\x1b[H",   "\x1b[F",   "\x1b[2~",   "\x1b[3~",
      "\x1b[5~",   "\x1b[6~", "\x1bOP",      "\x1bOS",  "\x1b[15~", "\x1b[24~", "\x1b[1;5D", "\x1b[1;5C",
      "\x1b[1;5F", "\x1bOA",  "\x1bOH",      "\x1b[1~", "\x1b[4~",  "\x1bx",    "\x1b[200~", "\x1b[201~",
      "\x1b[I",    "\x1b[O",  "\x1b[24;80R", "\r",      "\x7f",     "\t",       "\n",        "\x1b"};
  static const std::vector<std::string> oddSequences = {
      "\x1b[",
      "\x1b[1;",
      "\x1b[3",
      "\x1bO",
      "\x1b[<",
      "\x1b]",
      "\x1bP",
      "\x1b[99;99Z",
      "\x1b[?1;2c",
      "\x1b[>0;276;0c",
      "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25q",
      "\x1b[99999999999999999999999~",
      "\x1b[-1;-1H",
      "\x1bOz",
      "\x1bO5",
      "\x1bO\x7f",
      "\x1b]0;a title\x07",
      "\x1b]11;rgb:0000/0000/0000\x1b\\",
      "\x1b]52;c;",
      "\x1bP1$r0m\x1b\\",
      "\x1b\x1b[A",
      "\x1b[\x1b[B",
      "\x9b\x41",
      "\x8fP"};
  static const std::vector<std::string> badUtf8 = {"\xc3",
                                                   "\xe2\x82",
                                                   "\xf0\x9f\x98",
                                                   "\xff",
                                                   "\xfe\xff",
                                                   "\xc0\xaf",
                                                   "\xe0\x80\xaf",
                                                   "\xed\xa0\x80",
                                                   "\xf4\x90\x80\x80",
                                                   "\xf8\x88\x80\x80\x80",
                                                   "\x80\x80",
                                                   "\xc3\x28",
                                                   "\xe2\x28\xa1"};
  static const std::vector<std::string> goodUtf8 = {"\xc3\xa9", "\xe2\x82\xac", "\xe4\xb8\xad",
                                                    "\xf0\x9f\x9a\x80"};

  std::mt19937 random(seed);
  // Takes the plain remainder because mt19937's numbers are fixed by the standard, while those of
  // the library's distributions are not. n must not be 0.
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string storm;
  // Fragments are joined without anything between them, so an unfinished sequence runs into
  // whatever comes next. Changing a table's size or the order of the draws changes the storm that
  // each seed gives.
  for (int i = 0; i < fragments; ++i) {
    switch (below(7)) {
      case 0:  // any bytes at all
        for (std::size_t n = 1 + below(8); n > 0; --n) storm.push_back(static_cast<char>(below(256)));
        break;
      case 1:
        storm += keySequences[below(keySequences.size())];
        break;
      case 2:
        storm += oddSequences[below(oddSequences.size())];
        break;
      case 3:  // mouse reports, the old form (bytes up to 255) and the SGR form
        if (below(2) == 0) {
          storm += "\x1b[M";
          // Each of the three bytes lies between 32 and 255, so this form also brings bytes that
          // are not valid UTF-8.
          for (int k = 0; k < 3; ++k) storm.push_back(static_cast<char>(32 + below(224)));
        } else {
          storm += "\x1b[<" + std::to_string(below(100)) + ";" + std::to_string(1 + below(300)) + ";" +
                   std::to_string(1 + below(100)) + (below(2) == 0 ? "M" : "m");
        }
        break;
      case 4:
        storm += badUtf8[below(badUtf8.size())];
        break;
      case 5:
        storm += goodUtf8[below(goodUtf8.size())];
        break;
      default:  // typing
        // One to twenty printable ASCII characters, from 32 to 126.
        for (std::size_t n = 1 + below(20); n > 0; --n) storm.push_back(static_cast<char>(32 + below(95)));
    }
  }
  return storm;
}

// Sends pieces of 1 to 300 bytes with 0 to 7 ms of reading between them. The cuts fall anywhere,
// so a key sequence can reach the game in two parts.
void sendInPieces(PtySession& session, std::string_view bytes, std::uint32_t seed) {
  std::mt19937 random(seed);
  while (!bytes.empty()) {
    const std::size_t length = std::min<std::size_t>(bytes.size(), 1 + random() % 300);
    session.send(bytes.substr(0, length));
    bytes.remove_prefix(length);
    session.pump(Millis(random() % 8));
  }
}

// Looks at the screen, sends the key that leads towards the end from there, and looks again until
// the game has ended or the budget is spent. The budget is tested only between steps, so the call
// can last about a second longer. Exit statuses 0 and 1 both count as a proper end and give an
// empty string.
std::string endByKnownKeys(PtySession& session, Millis budget) {
  const auto until = Clock::now() + budget;
  auto shows = [&](std::string_view text) { return session.screenText().find(text) != std::string::npos; };
  // A key and the screen it must lead to (or the end); keys still typed ahead may take the game
  // elsewhere first, so a screen that does not come only means looking again.
  auto step = [&](std::string_view keys, std::string_view next) {
    session.send(keys);
    // An empty next waits only for the end of the game; the result is ignored because the loop
    // judges the new screen itself.
    session.waitUntil([&] { return !session.running() || (!next.empty() && shows(next)); }, 1s);
  };
  while (session.running()) {
    if (Clock::now() >= until) {
      return "still running after " + std::to_string(budget.count()) + " ms of known keys:\n" +
             session.screenText();
    }
    if (shows("Hit any key to return to system")) {
      session.pump(600ms);  // keys are taken only after a short pause
      step("k", "");
    } else if (shows("Thanks for playing,")) {
      step("q", "");
    } else if (shows("Really Quit? (Y/N)")) {
      step("y", "");
    } else if (shows("Press 'S' to")) {
      step(key::esc, "Really Quit? (Y/N)");
    } else if (session.cursor().visible) {  // only an entry shows the cursor
      step(key::ctrlC, "Hit any key to return to system");
    } else if (shows("Instructions (Y/N) ?") || shows("Press any key") || shows("Press <Space> to start")) {
      step(key::esc, "Thanks for playing,");
    } else {
      session.pump(200ms);  // a timed screen, or one being drawn
    }
  }
  // The game is already reaped here, so no time is needed; the call reads what is left for the
  // message and gives the status.
  const auto status = session.waitForExit(0ms);
  if (status == 0 || status == 1) return "";
  return "ended with status " + std::to_string(status.value_or(-1)) + "\n" + session.screenText();
}

}  // namespace nova::e2e
