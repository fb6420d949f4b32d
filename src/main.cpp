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
#include <getopt.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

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
// Recording and replaying
#include "platform/cast_terminal.h"
#include "platform/cp437.h"
#include "platform/recording_file.h"
#include "platform/silent_speaker.h"
#include "platform/user_files.h"
#include "replay/player.h"
#include "replay/recorder.h"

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
    "       novacaduceus --record FILE\n"
    "       novacaduceus --replay FILE [--speed X | --check | --cast OUT]\n"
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
    "  1      an error message (\"Overflow\", \"*Break*\", ...) and a key; a write error;\n"
    "         the terminal went away while hang-ups were ignored\n"
    "  2      a wrong argument, standard input or output not a usable terminal, or\n"
    "         the terminal could not be started\n"
    "  128+N  ended by signal N, the terminal given back first\n"
    "\n"
    "Recording a game:\n"
    "  --record FILE  record the game into FILE as it is played (about 700 bytes\n"
    "                 a game); FILE is new, an earlier recording or empty\n"
    "  --replay FILE  play a recording back in the terminal at its pace, in a window\n"
    "                 of any size: Esc or q ends it, Space pauses it\n"
    "    --speed X    the same, X times as fast (0.5: half as fast)\n"
    "    --check      replay without a terminal: print the last screen, the number of\n"
    "                 screens and a digest of them all; exit 1, naming the step,\n"
    "                 where the game asks for something else than the recording holds\n"
    "    --cast OUT   the same, and write the screens to OUT as an asciicast (v2);\n"
    "                 OUT is new, an earlier cast or empty, and never FILE\n"
    "  A recording that cannot be read, or a FILE or OUT that cannot or may not be\n"
    "  written, is status 2; no other file is ever written over.\n"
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

// ---- Recording and replaying: --record FILE, --replay FILE [--speed X | --check | --cast OUT] ----
// Recording wraps the real clock and terminal in doors that store what they answered; a replay
// puts doors that answer from the recording in their place, on the real terminal at the
// recorded pace, or headless for --check and --cast. Every file is opened, and a recording
// read and checked whole, before anything touches the terminal.
class RecordingSession {
 public:
  // Takes these options out of argv, leaving the others; an exit status when they are wrong or a
  // file will not do (one line on standard error).
  std::optional<int> takeOptions(int& argc, char** argv);
  bool active() const { return recordPath_ || replayPath_; }
  bool headless() const { return check_ || castPath_; }
  // --check and --cast: the whole replay, without a terminal.
  int runHeadless();

  // The doors the game gets: the real ones, or recorded or replaying ones around them.
  struct Doors {
    nova::Terminal& terminal;
    nova::Clock& clock;
    nova::Speaker& speaker;
  };
  Doors wire(nova::CursesTerminal& terminal, nova::Terminal& keyed, nova::Clock& clock,
             nova::Speaker& speaker);
  // Runs the game; a replay that stops early ends it as the end of the game does, on the
  // screen the recording's last step leaves.
  void run(nova::ScreenFlow& flow, nova::Console& console);
  // The game has ended with `status`, the terminal still held.
  void finish(int status);
  // Once the terminal has been given back: notes on standard error, and the status to exit with.
  int report(int status);

 private:
  std::optional<int> checkCombination();
  std::optional<int> openFiles();
  static int fail(const std::string& file, const std::string& problem) {
    std::fprintf(stderr, "novacaduceus: %s: %s\n", nova::shownSafely(file).c_str(), problem.c_str());
    return 2;
  }

  // The options' values as given; nothing when the option is not.
  std::optional<std::string> recordPath_, replayPath_, castPath_, speedText_;
  bool check_ = false;
  double speed_ = 1;
  std::unique_ptr<nova::RecordingFile> file_;
  std::optional<nova::FileWrittenWhole> castFile_;
  std::string bytes_;  // the recording replayed
  std::optional<nova::replay::ReplayStop> stop_;
  std::unique_ptr<nova::replay::Recorder> recorder_;
  std::unique_ptr<nova::replay::RecordingClock> recordingClock_;
  std::unique_ptr<nova::replay::RecordingTerminal> recordingTerminal_;
  std::unique_ptr<nova::replay::Player> player_;
  std::unique_ptr<nova::replay::LivePace> pace_;
  std::unique_ptr<nova::replay::ReplayClock> replayClock_;
  std::unique_ptr<nova::replay::ReplayTerminal> replayTerminal_;
  std::unique_ptr<nova::OpenSpeakerOnFirstKey> replayKeyed_;
  std::unique_ptr<nova::replay::LiveSpeaker> liveSpeaker_;
};

// The exit status when an option's value is missing or empty, with one line on standard error.
// An empty value is a mistake (an unset variable in a script), never the option left out.
std::optional<int> refusedValue(std::string_view option, const char* value) {
  const std::string name(option);
  if (value == nullptr) {
    std::fprintf(stderr, "novacaduceus: %s needs a value; try 'novacaduceus --help'\n", name.c_str());
    return 2;
  }
  if (*value == '\0') {
    std::fprintf(stderr, "novacaduceus: %s takes %s, not an empty text; try 'novacaduceus --help'\n",
                 name.c_str(), option == "--speed" ? "a number" : "a file name");
    return 2;
  }
  return std::nullopt;
}

std::optional<int> RecordingSession::takeOptions(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    std::optional<std::string>* value = option == "--record"   ? &recordPath_
                                        : option == "--replay" ? &replayPath_
                                        : option == "--cast"   ? &castPath_
                                        : option == "--speed"  ? &speedText_
                                                               : nullptr;
    if (value == nullptr) {
      if (option == "--check")
        check_ = true;
      else
        argv[kept++] = argv[i];
      continue;
    }
    if (auto wrong = refusedValue(option, i + 1 < argc ? argv[i + 1] : nullptr)) return wrong;
    *value = argv[++i];
  }
  argc = kept;
  if (auto wrong = checkCombination()) return wrong;
  if (!active() || argc > 1) return std::nullopt;  // other arguments: the usual message
  return openFiles();
}

std::optional<int> RecordingSession::checkCombination() {
  const bool speedGiven = speedText_.has_value();
  const char* misplaced = recordPath_ && replayPath_ ? "--record with --replay"
                          : !replayPath_ && (check_ || castPath_ || speedGiven)
                              ? "--check, --cast and --speed without --replay"
                          : headless() && speedGiven ? "--speed with --check or --cast"
                                                     : nullptr;
  if (misplaced != nullptr) {
    std::fprintf(stderr, "novacaduceus: %s; try 'novacaduceus --help'\n", misplaced);
    return 2;
  }
  if (speedGiven) {
    char* end = nullptr;
    speed_ = std::strtod(speedText_->c_str(), &end);
    if (end == speedText_->c_str() || *end != '\0' || !(speed_ >= 0.01 && speed_ <= 1000)) {
      std::fprintf(stderr, "novacaduceus: --speed takes a number from 0.01 to 1000, not '%s'\n",
                   nova::shownSafely(*speedText_).c_str());
      return 2;
    }
  }
  return std::nullopt;
}

// The kinds of file the game writes over: its own recordings and asciicasts, or empty files.
const nova::GamesFile recordingFiles{"a recording", nova::replay::looksLikeRecording};
const nova::GamesFile castFiles{"an asciicast of the game's", nova::CastTerminal::isOwnCast};

std::optional<int> RecordingSession::openFiles() {
  std::optional<nova::FileId> replayed;
  if (replayPath_) {
    std::string problem;
    auto file = nova::readRecordingFile(*replayPath_, nova::replay::maxRecordingBytes, problem);
    if (file) problem = nova::replay::validate(file->bytes);
    if (!problem.empty()) return fail(*replayPath_, problem);
    bytes_ = std::move(file->bytes);
    replayed = file->id;
  }
  if (recordPath_) {
    std::string problem;
    file_ = nova::RecordingFile::create(*recordPath_, recordingFiles, problem);
    if (!file_) return fail(*recordPath_, problem);
  }
  if (castPath_) {
    std::string problem;
    castFile_ = nova::FileWrittenWhole::open(*castPath_, castFiles, replayed, problem);
    if (!castFile_) return fail(*castPath_, problem);
  }
  return std::nullopt;
}

int RecordingSession::runHeadless() {
  nova::replay::Player player(bytes_);
  std::unique_ptr<nova::CastTerminal> cast;
  if (castFile_) {
    // Stamped with the recording's own start (0 when it does not tell), so that a recording
    // always gives the same cast.
    cast = std::make_unique<nova::CastTerminal>(
        castFile_->stream(), [&player] { return player.nowMicros(); }, player.header().started,
        "novacaduceus " + player.header().game);
  }
  nova::replay::ScreenDigest digest(cast.get());
  nova::replay::ReplayTerminal terminal(player, digest);
  nova::replay::ReplayClock clock(player);
  nova::SilentSpeaker speaker;
  nova::Console console(terminal, clock, speaker);
  nova::ScreenFlow flow(console);
  std::string end;
  try {
    try {
      flow.run();
    } catch (const nova::ProgramExit& exit) {
      player.finish(exit.status);
      end = "the game ended with status " + std::to_string(exit.status) + " after step " +
            std::to_string(player.stepNumber());
    }
  } catch (const nova::replay::ReplayStop& stop) {
    stop_ = stop;
    end = stop.message;
    // What the player saw last: the screen after the last step, which the wait that showed
    // it did not live to record.
    if (stop.why == nova::replay::ReplayStop::Why::RecordingEnds) console.show();
  }
  for (int row = 1; row <= nova::Screen::rows; ++row) {
    std::string line;
    for (int col = 1; col <= nova::Screen::cols; ++col)
      line += nova::cp437::toUtf8(digest.last().cell(row, col).ch);
    std::printf("%s\n", line.c_str());
  }
  std::printf("screens: %llu\ndigest: %s\nend: %s\n", static_cast<unsigned long long>(digest.screens()),
              digest.digest().c_str(), end.c_str());
  if (castFile_) {
    std::string problem;
    if (!cast->good()) problem = std::string("cannot be written: ") + std::strerror(errno);
    if (problem.empty()) castFile_->commit(problem);
    castFile_.reset();  // a cast not put in place is taken away
    if (!problem.empty()) return fail(*castPath_, problem);
  }
  if (stop_ && stop_->why == nova::replay::ReplayStop::Why::Diverged) {
    std::fflush(stdout);
    std::fprintf(stderr, "novacaduceus: %s: %s\n", nova::shownSafely(*replayPath_).c_str(),
                 stop_->message.c_str());
    return 1;
  }
  return 0;
}

// The recording's end for a game that the signal handler ends itself, blocked where it never
// gets to its own end (CursesTerminal::setLastWords).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): a signal handler's
nova::replay::Recorder* endingRecorder = nullptr;
nova::RecordingFile* endingFile = nullptr;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void writeRecordingEnd(int status) noexcept {
  nova::replay::Recorder::Ending ending;
  if (endingRecorder == nullptr || endingFile == nullptr || !endingRecorder->endingFor(status, ending))
    return;
  endingFile->appendFromHandler(ending.bytes, ending.length, ending.tail.data(), ending.tailLength);
}

RecordingSession::Doors RecordingSession::wire(nova::CursesTerminal& terminal, nova::Terminal& keyed,
                                               nova::Clock& clock, nova::Speaker& speaker) {
  if (file_) {
    nova::replay::Header header;
    header.game = NOVA_VERSION;
    const auto size = nova::windowSize();
    if (size) std::tie(header.cols, header.rows) = *size;
    header.started = std::time(nullptr);
    recorder_ = std::make_unique<nova::replay::Recorder>(
        header, [file = file_.get()](std::string_view bytes) { return file->append(bytes); }, clock);
    recordingClock_ = std::make_unique<nova::replay::RecordingClock>(clock, *recorder_);
    recordingTerminal_ = std::make_unique<nova::replay::RecordingTerminal>(
        keyed, *recorder_, [] { return nova::windowSize(); }, size.value_or(std::pair<int, int>{0, 0}));
    endingRecorder = recorder_.get();
    endingFile = file_.get();
    nova::CursesTerminal::setLastWords(writeRecordingEnd);
    return {*recordingTerminal_, *recordingClock_, speaker};
  }
  if (replayPath_) {
    player_ = std::make_unique<nova::replay::Player>(bytes_);
    pace_ = std::make_unique<nova::replay::LivePace>(terminal, clock, speed_);
    player_->setPace(*pace_);
    replayClock_ = std::make_unique<nova::replay::ReplayClock>(*player_);
    replayTerminal_ = std::make_unique<nova::replay::ReplayTerminal>(*player_, terminal);
    liveSpeaker_ = std::make_unique<nova::replay::LiveSpeaker>(speaker, *pace_, player_->header().clockStart);
    // The speaker's device opens at the first key of the recording, as in play.
    if (auto* deferred = dynamic_cast<nova::DeferredSpeaker*>(&speaker)) {
      replayKeyed_ = std::make_unique<nova::OpenSpeakerOnFirstKey>(*replayTerminal_, *deferred);
      return {*replayKeyed_, *replayClock_, *liveSpeaker_};
    }
    return {*replayTerminal_, *replayClock_, *liveSpeaker_};
  }
  return {keyed, clock, speaker};
}

void RecordingSession::run(nova::ScreenFlow& flow, nova::Console& console) {
  try {
    flow.run();
  } catch (const nova::replay::ReplayStop& stop) {
    stop_ = stop;
    if (stop.why == nova::replay::ReplayStop::Why::RecordingEnds) console.show();
    throw nova::ProgramExit{0};
  }
}

void RecordingSession::finish(int status) {
  nova::CursesTerminal::setLastWords(nullptr);
  if (recorder_) recorder_->finish(status);
  if (player_ && !stop_ && !pace_->ended()) {
    try {
      player_->finish(status);
    } catch (const nova::replay::ReplayStop& stop) {
      stop_ = stop;
    }
  }
}

int RecordingSession::report(int status) {
  if (recorder_ && !recorder_->stopped().empty()) {
    const std::string why = file_->problem().empty() ? recorder_->stopped() : file_->problem();
    std::fprintf(stderr, "novacaduceus: %s: the recording stopped after %llu bytes: %s\n",
                 nova::shownSafely(*recordPath_).c_str(),
                 static_cast<unsigned long long>(recorder_->bytesWritten()), why.c_str());
  }
  if (replayPath_) {
    if (stop_ && stop_->why == nova::replay::ReplayStop::Why::Diverged) {
      std::fprintf(stderr, "novacaduceus: %s: %s\n", nova::shownSafely(*replayPath_).c_str(),
                   stop_->message.c_str());
      return 1;
    }
    return pace_ && pace_->endStatus() != 0 ? pace_->endStatus() : 0;
  }
  return status;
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

// The game on the terminal, from its start to its end, with the doors a recording or a replay
// asks for; the exit status. Throws when the terminal cannot be started (or memory runs out):
// the terminal is given back on the way.
int play(nova::SystemClock& clock, RecordingSession& recording) {
  nova::CursesTerminal terminal;
  // No audio is loaded to start: the speaker opens its device once the first key has come.
  const auto speaker = nova::makeDeferredSpeaker([&terminal] { terminal.bell(); });
  nova::OpenSpeakerOnFirstKey keyed(terminal, *speaker);
  const auto doors = recording.wire(terminal, keyed, clock, *speaker);
  nova::Console console(doors.terminal, doors.clock, doors.speaker);
  nova::ScreenFlow flow(console);
  int status = 0;
  try {
    recording.run(flow, console);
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
  RecordingSession recording;
  if (const auto wrong = recording.takeOptions(argc, argv)) return *wrong;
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
  nova::CursesTerminal::endBySignal();
  if (nova::CursesTerminal::wentAway()) std::fputs("novacaduceus: the terminal went away\n", stderr);
  return failure ? status : recording.report(status);
}

#endif  // __EMSCRIPTEN__
