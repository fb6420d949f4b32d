// The signals of the process while the game holds the terminal. The handlers only note what
// came and wake the terminal's wait through a pipe; the terminal asks for what was noted. Only
// the last resorts act from a handler, with async-signal-safe calls and bytes prepared
// beforehand: a crash, and a terminating signal the game has not acted on by the next one or
// within a second (the watchdog), put the terminal's modes back, write the restore bytes and
// the last words, and end the process. What the handlers share can only be process-wide, so
// this is a set of functions over one state, installed by one terminal at a time.
#pragma once

#include <functional>
#include <string_view>

namespace nova::terminal_signals {

// Installs the handlers: every signal whose default action ends the process (those ignored at
// the start stay ignored), SIGWINCH, SIGTSTP, SIGCONT, and the crash signals; makes the wake-up
// pipe and keeps the terminal's modes (standard input's) for the restore from a handler. Before
// ncurses starts, which then leaves these signals alone.
void install();
// Puts back the handlers that were there before, stops the watchdog, closes the pipe and drops
// the restore bytes.
void uninstall();

// What the handlers noted since it was last taken: a window change, a resume after a stop, a
// request to stop. Each is cleared by taking it.
bool takeResize();
bool takeContinue();
bool takeSuspend();
// The terminating signal that came (0 while none has); it stays.
int terminating();

// Readable whenever a handler has noted something (-1 without a pipe), for the terminal's
// poll; drainWake empties it.
int wakeDescriptor();
void drainWake();

// Stops the process as SIGTSTP would have, after `giveBack` has given the terminal back, and
// returns once it is continued; a SIGCONT that comes while the terminal is given back counts,
// so the process is never stopped for good. The resume is noted as the handler notes it.
void suspendProcess(const std::function<void()>& giveBack);

// The bytes a handler writes to the terminal before the process ends (exit attributes, reset
// the scroll region, show the cursor); the first 512 are kept.
void setRestoreBytes(std::string_view bytes);

// What the handler calls, with the exit status the process ends with, when it ends the game
// itself (a terminating signal the game did not act on within a second, or a second one), after
// the terminal has been put back: the last words of a recording. It must be async-signal-safe.
// Null: nothing.
using LastWords = void (*)(int status) noexcept;
void setLastWords(LastWords lastWords);

// Once the terminal has been given back: when a terminating signal ended the game, ends the
// process by that same signal, as its default action would (without a core file). Returns when
// no such signal came.
void endBySignal();

}  // namespace nova::terminal_signals
