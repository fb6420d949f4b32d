// Wires the platform's doors into one Console and runs the screens: the real terminal, clock
// and speaker in a terminal; in the browser build, the page's canvas, clock and Web Audio.
#ifdef __EMSCRIPTEN__
#include "console/console.h"
#include "flow/screen_flow.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_speaker.h"
#include "platform/web/web_terminal.h"

// The page (web/page.js) starts a game with novaRun and, once it has ended, another on a key.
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
#include <getopt.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "console/console.h"
#include "flow/key_summary.h"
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

// The help in three parts: what comes before the keys, the keys (flow/key_summary.h), the rest.
constexpr const char* usageHead =
    "Usage: novacaduceus [--help | --version]\n"
    "Carry medical supplies to a distant planet: split the ship's energy between the\n"
    "engines, life support and the shields, sleep through the voyage, then split\n"
    "what is left between the boosters and the heat shield to land. Played with the\n"
    "keyboard in a terminal of at least 80x24 cells.\n"
    "\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and the sound support, and exit\n"
    "\n"
    "Keys:\n";

constexpr const char* usageTail =
    "\n"
    "Environment:\n"
    "  NOVACADUCEUS_SOUND=on|off|bell\n"
    "               tones through the audio device (the default; silent when none\n"
    "               opens), silence, or the terminal's bell\n"
    "  ESCDELAY=ms  how long a lone Esc waits for a key sequence (25)\n"
    "  TERM         the terminal type; it must be able to move the cursor\n"
    "\n"
    "Exit status:\n"
    "  0      the farewell screen, the title's quit question, --help, --version\n"
    "  1      an error message (\"Overflow\", \"*Break*\", ...) and a key; a write error\n"
    "  2      a wrong argument, standard input or output not a usable terminal, or\n"
    "         the terminal could not be started\n"
    "  128+N  ended by signal N, the terminal given back first\n"
    "\n"
    "Report problems to " NOVA_REPORT_TO
    "\n"
    "with what novacaduceus --version says and your TERM.\n";

void printUsage() {
  std::fputs(usageHead, stdout);
  std::fputs(nova::keySummary, stdout);
  std::fputs(usageTail, stdout);
}

void printVersion() {
  std::printf("novacaduceus %s\nLicense MIT: the MIT licence <https://spdx.org/licenses/MIT.html>.\n",
              NOVA_VERSION);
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

// What the command line asks for, read as GNU programs read theirs: options anywhere, long
// ones also abbreviated, "--" ending them; the first of --help and --version wins, an
// unknown option before it is refused, and so is any operand.
enum class Asked { Play, Help, Version, Refused };

Asked readCommandLine(int argc, char** argv) {
  constexpr int help = 'h';
  constexpr int version = 256;  // --version has no short form
  static const std::array<option, 3> longOptions{{{"help", no_argument, nullptr, help},
                                                  {"version", no_argument, nullptr, version},
                                                  {nullptr, 0, nullptr, 0}}};
  opterr = 0;  // the messages below are one line each
  const auto refuse = [](const std::string& what) {
    std::fprintf(stderr, "novacaduceus: %s; try 'novacaduceus --help'\n", what.c_str());
    return Asked::Refused;
  };
  int option = 0;
  while ((option = getopt_long(argc, argv, "h", longOptions.data(), nullptr)) != -1) {
    switch (option) {
      case help: return Asked::Help;
      case version: return Asked::Version;
      default: {
        const std::string given = argv[optind - 1];
        if ((optopt == help || optopt == version) && given.rfind("--", 0) == 0) {
          return refuse("option '" + nova::shownSafely(given.substr(0, given.find('='))) +
                        "' doesn't allow an argument");
        }
        if (optopt != 0)
          return refuse("invalid option -- '" + nova::shownSafely(std::string(1, static_cast<char>(optopt))) +
                        "'");
        return refuse("unrecognized option '" + nova::shownSafely(given) + "'");
      }
    }
  }
  if (optind < argc) return refuse("extra operand '" + nova::shownSafely(argv[optind]) + "'");
  return Asked::Play;
}

// Standard output flushed; a write that failed (a full disk, a device gone) is told on
// standard error, and the status is then 1.
int flushedOutput() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const int error = errno;
  if (error != 0) {
    std::fprintf(stderr, "novacaduceus: write error: %s\n", std::strerror(error));
  } else {
    std::fputs("novacaduceus: write error\n", stderr);
  }
  return 1;
}

// The game on the terminal, from its start to its end; the exit status. Throws when the
// terminal cannot be started (or memory runs out): the terminal is given back on the way.
int play(nova::SystemClock& clock) {
  nova::CursesTerminal terminal;
  // No audio is loaded to start: the speaker opens its device once the first key has come.
  const auto speaker = nova::makeDeferredSpeaker([&terminal] { terminal.bell(); });
  nova::OpenSpeakerOnFirstKey keyed(terminal, *speaker);
  nova::Console console(keyed, clock, *speaker);
  nova::ScreenFlow flow(console);
  try {
    flow.run();
  } catch (const nova::ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a descriptor of its own, which could otherwise land on a closed one.
  nova::openClosedStandardDescriptors();
  // The arguments are read before anything touches the terminal, so these work anywhere.
  switch (readCommandLine(argc, argv)) {
    case Asked::Help:
      errno = 0;
      printUsage();
      return flushedOutput();
    case Asked::Version:
      errno = 0;
      printVersion();
      return flushedOutput();
    case Asked::Refused: return 2;
    case Asked::Play: break;
  }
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
      status = play(clock);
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
  nova::CursesTerminal::endBySignal();
  return status;
}

#endif  // __EMSCRIPTEN__
