// Wires the real terminal, clock and speaker into one Console and runs the screens.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "platform/curses_terminal.h"
#include "platform/process_io.h"
#include "platform/speaker_choice.h"
#include "platform/system_clock.h"

namespace {

void printUsage() {
  std::puts(
      "Usage: novacaduceus\n"
      "Carry medical supplies to a distant planet. The game takes no arguments;\n"
      "it is played with the keyboard in a terminal of at least 80x24 cells.\n"
      "\n"
      "Environment:\n"
      "  NOVACADUCEUS_SOUND=on|off|bell  tones through the audio device (default, silent\n"
      "                                  when none opens), silence, or the terminal's bell\n"
      "  ESCDELAY=ms                     how long a lone Esc waits for a key sequence (25)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    if (help) printUsage();
    else std::fprintf(stderr, "novacaduceus: takes no arguments (try --help)\n");
    return help ? 0 : 2;
  }
  if (auto problem = nova::CursesTerminal::checkUsable()) {
    std::fprintf(stderr, "novacaduceus: %s\n", problem->c_str());
    return 2;
  }
  nova::SystemClock clock;
  int status = 0;
  {
    const nova::QuietStandardError quiet;
    nova::CursesTerminal terminal;
    const auto speaker = nova::makeSpeaker([&terminal] { terminal.bell(); });
    nova::Console console(terminal, clock, *speaker);
    nova::ScreenFlow flow(console);
    try {
      flow.run();
    } catch (const nova::ProgramExit& exit) {
      status = exit.status;
    }
  }
  nova::CursesTerminal::endBySignal();
  return status;
}
