#include "app/command_line.h"

#include <getopt.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "flow/key_summary.h"
#include "platform/process_io.h"
#ifdef NOVA_HAVE_SDL
#include "platform/sdl_speaker.h"
#endif

#ifndef NOVA_VERSION
#define NOVA_VERSION "unknown"
#endif
// Where bugs go, the home page and the copyright holders: the build's, from debian/
// (cmake/identity.cmake).
#ifndef NOVA_REPORT_TO
#define NOVA_REPORT_TO "the project's issue tracker"
#endif
#ifndef NOVA_HOMEPAGE
#define NOVA_HOMEPAGE "unknown"
#endif
#ifndef NOVA_COPYRIGHT
#define NOVA_COPYRIGHT "the Novacaduceus developers"
#endif

namespace nova {

namespace {

// The help in three parts: what comes before the keys, the keys (flow/key_summary.h), the rest.
// Laid out as GNU programs lay theirs out, which help2man reads into a man page: the usage's
// further forms on "  or:" lines, each item's text two blanks or more after its name.
constexpr const char* usageHead =
    "Usage: novacaduceus [--help | --version]\n"
    "  or:  novacaduceus --record FILE\n"
    "  or:  novacaduceus --replay FILE [--speed X] [--idle-limit S]\n"
    "  or:  novacaduceus --replay FILE (--check | --cast OUT) [--idle-limit S]\n"
    "  or:  novacaduceus --info FILE\n"
    "Carry medical supplies to a distant planet: split the ship's energy between the\n"
    "engines, life support and the shields, sleep through the voyage, then split\n"
    "what is left between the boosters and the heat shield to land. Played with the\n"
    "keyboard in a terminal of at least 80x24 cells.\n"
    "\n"
    "Keys:\n";

constexpr const char* usageTail =
    "\n"
    "Exit status:\n"
    "  0      the farewell screen, the title's quit question, --help, --version\n"
    "  1      an error message (\"Overflow\", \"*Break*\", ...) and a key; a write error;\n"
    "         the terminal went away while hang-ups were ignored\n"
    "  2      a wrong argument, standard input or output not a usable terminal, or\n"
    "         the terminal could not be started\n"
    "  128+N  ended by signal N, the terminal given back first\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and the sound support, and exit\n"
    "\n"
    "Recording a game:\n"
    "  --record FILE  record the game into FILE as it is played (about 500 bytes\n"
    "                 a game); FILE is new, an earlier recording or empty\n"
    "  --replay FILE  play a recording back in the terminal at its pace, in a window\n"
    "                 of any size; FILE - reads it from standard input. Space pauses\n"
    "                 and goes on, <- and -> seek 5 s back and ahead, . steps to the\n"
    "                 next screen while paused, + and - double and halve the speed,\n"
    "                 Esc or q ends it; a row below the screen, where the window has\n"
    "                 one, shows the time, the speed and the pause\n"
    "    --speed X    the same, X times as fast (0.5: half as fast)\n"
    "    --idle-limit S  waits longer than S seconds pass in S, in the cast too\n"
    "    --check      replay without a terminal: print the last screen, the number of\n"
    "                 screens and a digest of them all; exit 1, naming the step,\n"
    "                 where the game asks for something else than the recording holds\n"
    "    --cast OUT   the same, and write the screens to OUT as an asciicast (v2);\n"
    "                 OUT is new, an earlier cast or empty, and never FILE; OUT -\n"
    "                 writes the cast alone to standard output\n"
    "  --info FILE    what a recording holds, a line each: its format, the game's\n"
    "                 version, the window, when it was recorded, its time and steps,\n"
    "                 and how it ends\n"
    "\n"
    "  A recording that cannot be read, or a FILE or OUT that cannot or may not be\n"
    "  written, is status 2; no other file is ever written over.\n"
    "\n"
    "Environment:\n"
    "  NOVACADUCEUS_SOUND  on: tones through the audio device (the default; silent\n"
    "                      when none opens); off: silence; bell: the terminal's bell\n"
    "  ESCDELAY            how long, in ms, a lone Esc waits for a key sequence (25)\n"
    "  TERM                the terminal type; it must be able to move the cursor\n"
    "\n"
    "Report bugs to " NOVA_REPORT_TO
    ",\n"
    "with what novacaduceus --version says and your TERM.\n"
    "Home page: <" NOVA_HOMEPAGE ">\n";

void printUsage() {
  std::fputs(usageHead, stdout);
  std::fputs(keySummary, stdout);
  std::fputs(usageTail, stdout);
}

void printVersion() {
  std::fputs("novacaduceus " NOVA_VERSION
             "\n"
             "Copyright (C) " NOVA_COPYRIGHT
             "\n"
             "License MIT: the MIT licence <https://spdx.org/licenses/MIT.html>.\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n"
             "\n",
             stdout);
#ifdef NOVA_HAVE_SDL
  // SDL2 is loaded only when the game first needs it, so whether it is there is known by trying.
  if (SdlSpeaker::libraryAvailable())
    std::puts("sound: the audio device through SDL2, or the terminal's bell");
  else
    std::printf("sound: the terminal's bell (%s not found)\n", SdlSpeaker::kLibrary);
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
          return refuse("option '" + shownSafely(given.substr(0, given.find('='))) +
                        "' doesn't allow an argument");
        }
        if (optopt != 0)
          return refuse("invalid option -- '" + shownSafely(std::string(1, static_cast<char>(optopt))) + "'");
        return refuse("unrecognized option '" + shownSafely(given) + "'");
      }
    }
  }
  if (optind < argc) return refuse("extra operand '" + shownSafely(argv[optind]) + "'");
  return Asked::Play;
}

// Standard output flushed; a write that failed (a full disk, a device gone, a standard output
// the game was started without) is told on standard error, and the status is then 1.
int flushedOutput() {
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (flushed && !standardOutputWasClosed()) return 0;
  const int error = standardOutputWasClosed() ? EBADF : errno;
  if (error != 0) {
    std::fprintf(stderr, "novacaduceus: write error: %s\n", std::strerror(error));
  } else {
    std::fputs("novacaduceus: write error\n", stderr);
  }
  return 1;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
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
  return std::nullopt;
}

}  // namespace nova
