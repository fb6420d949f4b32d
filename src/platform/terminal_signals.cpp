#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX sigaction and sigset_t
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <vector>

namespace nova::terminal_signals {

namespace {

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
LastWords lastWords = nullptr;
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

void installOne(int sig, const struct sigaction& action) {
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
  for (const int sig : terminatingSignals) installOne(sig, action);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) installOne(sig, action);
  for (const int sig : windowSignals) installOne(sig, action);

  struct sigaction crash {};
  crash.sa_handler = onCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (const int sig : crashSignals) installOne(sig, crash);
}

void restoreHandlers() {
  alarm(0);  // the watchdog's: the game has come to its own end
  for (const Installed& entry : installed) sigaction(entry.sig, &entry.previous, nullptr);
  installed.clear();
}

// A descriptor moved above standard error, where no standard stream can take its place.
int aboveStandard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace

void install() {
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = 1;
  int fds[2];  // NOLINT(cppcoreguidelines-avoid-c-arrays): as pipe2 takes it
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = aboveStandard(fds[0]);
    wakeWrite = aboveStandard(fds[1]);
  }
  installHandlers();
}

void uninstall() {
  restoreLength = 0;
  restoreHandlers();
  if (wakeRead >= 0) close(wakeRead);
  if (wakeWrite >= 0) close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

bool takeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool takeContinue() {
  if (!continued) return false;
  continued = 0;
  return true;
}

bool takeSuspend() {
  if (!suspendWanted) return false;
  suspendWanted = 0;
  return true;
}

int terminating() { return terminateSignal; }

int wakeDescriptor() { return wakeRead; }

void drainWake() {
  char drain[64];  // NOLINT(cppcoreguidelines-avoid-c-arrays): a read buffer
  while (read(wakeRead, drain, sizeof drain) > 0) {
  }
}

void suspendProcess(const std::function<void()>& giveBack) {
  continued = 0;
  giveBack();
  // A SIGCONT that came already (the terminal was quick) must not leave us stopped for good.
  if (!continued) raise(SIGSTOP);
  // Here again after SIGCONT.
  continued = 1;
}

void setRestoreBytes(std::string_view bytes) {
  restoreLength = 0;
  const std::size_t length = std::min(bytes.size(), sizeof restoreBytes);
  std::copy_n(bytes.begin(), length, restoreBytes);  // counted by restoreLength, no terminator
  restoreLength = static_cast<sig_atomic_t>(length);
}

void setLastWords(LastWords words) { lastWords = words; }

void endBySignal() {
  const int sig = terminateSignal;
  if (sig == 0) return;
  // The game has put everything back in order already: a core file would show nothing.
  dieBy(sig);
}

}  // namespace nova::terminal_signals
