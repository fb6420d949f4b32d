// Wires the platform's doors into one Console and runs the screens: the real terminal, clock
// and speaker in a terminal; in the browser build, the page's canvas, clock and Web Audio.
#ifdef __EMSCRIPTEN__
#include "console/console.h"
#include "flow/screen_flow.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_speaker.h"
#include "platform/web/web_terminal.h"

// The page (web/main.js) starts a game with novaRun and, once it has ended, another on a key.
// One game from the title screen to its end; returns the exit status the terminal's game
// would end with. Suspends whenever the game waits, so the page calls it asynchronously.
extern "C" int novaRun() {
  nova::WebClock clock;
  nova::WebTerminal terminal;
  nova::WebSpeaker speaker;
  nova::Console console(terminal, clock, speaker);
  nova::ScreenFlow flow(console);
  try {
    flow.run();
  } catch (const nova::ProgramExit& exit) {
    return exit.status;
  }
  return 0;  // the flow ends through Console::end, which throws; this is only the way out of the function
}

#else
#include <cstdio>
#include <string_view>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "platform/curses_terminal.h"
#include "platform/process_io.h"
#ifdef NOVA_HAVE_SDL
#include "platform/sdl_speaker.h"
#endif
#include "platform/speaker_choice.h"
#include "platform/system_clock.h"

namespace {

#ifndef NOVA_VERSION
#define NOVA_VERSION "unknown"
#endif
#ifndef NOVA_REPORT_TO
#define NOVA_REPORT_TO "the project's issue tracker"
#endif

constexpr const char* usage =
    "Usage: novacaduceus [--help | --version]\n"
    "Carry medical supplies to a distant planet: split the ship's energy between the engines,\n"
    "life support and the shields, sleep through the voyage, then split what is left between\n"
    "the boosters and the heat shield to land. Played with the keyboard in a terminal of at\n"
    "least 80x24 cells.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and the sound support, and exit\n"
    "\n"
    "Keys:\n"
    "  title          S starts; Esc asks to quit, Y quits, N goes back\n"
    "  menu           Y instructions, N a mission, C and S the notices, Esc the farewell\n"
    "  energy entries digits . - E; Enter ends; arrows, Home, End, Ins, Del, Backspace edit;\n"
    "                 Esc clears; Ctrl+C ends the game\n"
    "  other waits    any key goes on; Esc at the end of a mission says farewell\n"
    "\n"
    "Environment:\n"
    "  NOVACADUCEUS_SOUND=on|off|bell  tones through the audio device (default, silent\n"
    "                                  when none opens), silence, or the terminal's bell\n"
    "  ESCDELAY=ms                     how long a lone Esc waits for a key sequence (25)\n"
    "  TERM                            the terminal type; it must be able to move the cursor\n"
    "\n"
    "Exit status:\n"
    "  0    the farewell screen or the title's quit question\n"
    "  1    an error message (\"Overflow\", \"*Break*\", ...) and a key\n"
    "  2    a wrong argument, or standard input or output not a usable terminal\n"
    "  128+N  ended by signal N, the terminal given back first\n"
    "\n"
    "Report problems to " NOVA_REPORT_TO
    ", with what novacaduceus --version says\n"
    "and your TERM.\n";

void printVersion() {
  std::printf("novacaduceus %s\n", NOVA_VERSION);
#ifdef NOVA_HAVE_SDL
  // SDL2 is loaded only when the game first needs it, so whether it is there is known by trying.
  if (nova::SdlSpeaker::libraryAvailable())
    std::puts("sound: the audio device through SDL2, or the terminal's bell");
  else
    std::printf("sound: the terminal's bell (%s not found)\n", nova::SdlSpeaker::kLibrary);
#else
  std::puts("sound: the terminal's bell (built without SDL2)");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments are read before anything touches the terminal, so these work anywhere.
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      printVersion();
      return 0;
    }
    const std::string_view wrong = argument == "--help" || argument == "--version" || argument == "-h"
                                       ? std::string_view(argv[2])
                                       : argument;
    std::fprintf(stderr, "novacaduceus: unrecognized argument '%.*s'; try 'novacaduceus --help'\n",
                 static_cast<int>(wrong.size()), wrong.data());
    return 2;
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
    // No audio is loaded to start: the speaker opens its device once the first key has come.
    const auto speaker = nova::makeDeferredSpeaker([&terminal] { terminal.bell(); });
    nova::OpenSpeakerOnFirstKey keyed(terminal, *speaker);
    nova::Console console(keyed, clock, *speaker);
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

#endif  // __EMSCRIPTEN__
