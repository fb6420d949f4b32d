// The terminal's game: reads the command line, wires the platform's doors (the real terminal,
// clock and speaker, with a recording's or a replay's around or in place of them) into one
// Console, and runs the screens. The browser's game has an entry of its own (web_main.cpp).
#include <cstdio>
#include <exception>
#include <new>

#include "app/command_line.h"
#include "app/recording_session.h"
#include "console/console.h"
#include "flow/screen_flow.h"
#include "platform/curses_terminal.h"
#include "platform/process_io.h"
#include "platform/speaker_choice.h"
#include "platform/system_clock.h"
#include "platform/terminal_signals.h"

namespace {

// The game on the terminal, from its start to its end, with the doors a recording or a replay
// asks for; the exit status. Throws when the terminal cannot be started (or memory runs out):
// the terminal is given back on the way.
int play(nova::SystemClock& clock, nova::RecordingSession& recording) {
  nova::CursesTerminal terminal;
  // No audio is loaded to start: the speaker opens its device once the first key has come.
  const auto speaker = nova::makeDeferredSpeaker([&terminal] { terminal.bell(); });
  if (recording.replaying()) {
    const int status = recording.replay(terminal, clock, *speaker);
    recording.finish(status);
    return status;
  }
  nova::OpenSpeakerOnFirstKey keyed(terminal, *speaker);
  const auto doors = recording.wire(keyed, clock, *speaker);
  nova::Console console(doors.terminal, doors.clock, doors.speaker);
  nova::ScreenFlow flow(console);
  int status = 0;
  try {
    flow.run();
  } catch (const nova::ProgramExit& exit) {
    status = exit.status;
  }
  recording.finish(status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a descriptor of its own, which could otherwise land on a closed one.
  nova::openClosedStandardDescriptors();
  // The arguments are read before anything touches the terminal, so these work anywhere: the
  // recording's options first, then whatever is left.
  nova::RecordingSession recording;
  if (const auto wrong = recording.takeOptions(argc, argv)) return *wrong;
  if (const auto answered = nova::answerCommandLine(argc, argv)) return *answered;
  if (recording.informing()) return recording.runInfo();
  if (recording.headless()) return recording.runHeadless();
  if (auto problem = nova::CursesTerminal::checkUsable()) {
    std::fprintf(stderr, "novacaduceus: %s\n", problem->c_str());
    return 2;
  }
  nova::SystemClock clock;
  int status = 0;
  // Kept as it was thrown: copying its text could itself run out of memory.
  std::exception_ptr failure;
  {
    const nova::QuietStandardError quiet;
    try {
      status = play(clock, recording);
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
  }
  // Standard error is the real one again.
  if (failure) {
    status = 2;
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      std::fputs("novacaduceus: out of memory\n", stderr);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "novacaduceus: %s\n", error.what());
    }
  }
  nova::terminal_signals::endBySignal();
  if (nova::CursesTerminal::wentAway()) std::fputs("novacaduceus: the terminal went away\n", stderr);
  return failure ? status : recording.report(status);
}
