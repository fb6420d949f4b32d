// Wires the real terminal, clock and speaker into one Console and runs the screens.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "platform/curses_terminal.h"
#include "platform/silent_speaker.h"
#include "platform/system_clock.h"

namespace {

void printUsage() {
  std::puts(
      "Usage: novacaduceus\n"
      "Carry medical supplies to a distant planet. The game takes no arguments;\n"
      "it is played with the keyboard in a terminal of at least 80x24 cells.");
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
  nova::SilentSpeaker speaker;
  int status = 0;
  {
    nova::CursesTerminal terminal;
    nova::Console console(terminal, clock, speaker);
    nova::ScreenFlow flow(console);
    try {
      flow.run();
    } catch (const nova::ProgramExit& exit) {
      status = exit.status;
    }
  }
  return status;
}
