/*
 * Turns the recording options into one of four runs: a game recorded to a file, a replay on the
 * terminal, a headless replay, or a printed summary. takeOptions has to come first, because it
 * fills the option fields, opens the files and leaves the checked recording in bytes_, which the
 * other runs read. A recorded game then goes through wire, finish and report, in that order; a
 * terminal replay goes through replay and report, which share stop_ and replayed_. The signal
 * handler reaches the running recorder through two file-level pointers that wire sets.
 */
#include "app/recording_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/cast_terminal.h"
#include "platform/cp437.h"
#include "platform/process_io.h"
#include "platform/silent_speaker.h"
#include "platform/terminal_signals.h"

#ifndef NOVA_VERSION
#define NOVA_VERSION "unknown"
#endif

namespace nova {

namespace {

// The exit status when an option's value is missing or empty, with one line on standard error.
// An empty value is a mistake (an unset variable in a script), never the option left out.
std::optional<int> refusedValue(std::string_view option, const char* value) {
  // printf needs a terminated string, which a string_view does not promise, hence the copy.
  const std::string name(option);
  // A null value means that the option was the last word on the command line.
  if (value == nullptr) {
    std::fprintf(stderr, "novacaduceus: %s needs a value; try 'novacaduceus --help'\n", name.c_str());
    return 2;
  }
  if (*value == '\0') {
    std::fprintf(stderr, "novacaduceus: %s takes %s, not an empty text; try 'novacaduceus --help'\n",
                 name.c_str(), option == "--speed" || option == "--idle-limit" ? "a number" : "a file name");
    return 2;
  }
  return std::nullopt;
}

// The kinds of file the game writes over: its own recordings and asciicasts, or empty files.
const GamesFile recordingFiles{"a recording", replay::looksLikeRecording};
const GamesFile castFiles{"an asciicast of the game's", CastTerminal::isOwnCast};

// The recording's end for a game that the signal handler ends itself, blocked where it never
// gets to its own end (terminal_signals::setLastWords).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): a signal handler's
replay::Recorder* endingRecorder = nullptr;
// Both pointers are borrowed from objects the session owns. wire sets them together, and
// writeRecordingEnd does nothing while either is null.
RecordingFile* endingFile = nullptr;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// The real terminal as a replay's viewer: the replay's position, length, speed and pause on the
// row below the screen, and a stop of the process (SIGTSTP) kept out of the replay's time.
class ReplayViewer : public ForwardingTerminal {
 public:
  // The terminal is kept a second time under its own type, because the status line and the stops
  // are asked of CursesTerminal and not of the forwarding base.
  explicit ReplayViewer(CursesTerminal& terminal) : ForwardingTerminal(terminal), terminal_(terminal) {}
  // The row is filled once from the current state and then again by the callback at changes. The
  // callback holds `this`, so the viewer has to outlive the replay; replay() declares it first for
  // that.
  void watch(replay::ControlledReplay& replay) {
    replay_ = &replay;
    replay.onChange([this](const replay::ReplayState& state) { terminal_.setStatusLine(statusLine(state)); });
    terminal_.setStatusLine(statusLine(replay.state()));
  }
  // Stops are looked for after the forwarded call has returned, here and in wait, so that one that
  // fell within the call is reported before the game goes on.
  void present(const Screen& screen, CursorShape cursor) override {
    ForwardingTerminal::present(screen, cursor);
    noteStop();
  }
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override {
    const WaitResult result = ForwardingTerminal::wait(timeoutMicros, keys);
    noteStop();
    return result;
  }

  // The state on the left, the keys on the right, in the 80 columns of the screen.
  static std::string statusLine(const replay::ReplayState& state) {
    // These keys take 49 columns. With 80 columns, a state text of 20 characters, its leading
    // blank included, gets 80 - 20 - 49 = 11 blanks between. From 31 characters on the gap is two
    // blanks and the row grows past 80.
    constexpr std::string_view keys = "Space pause  <- -> 5 s  . step  + - speed  q end ";
    std::string line = " " + replay::statusText(state);
    if (line.size() + keys.size() < static_cast<std::size_t>(Screen::cols))
      line += std::string(static_cast<std::size_t>(Screen::cols) - line.size() - keys.size(), ' ');
    else
      line += "  ";
    return line + std::string(keys);
  }

 private:
  void noteStop() {
    // takeStop is asked even before watch has set replay_; a stop it returns that early is
    // dropped, as there is no replay whose time it could have disturbed.
    if (const auto stop = terminal_.takeStop(); stop && replay_ != nullptr)
      replay_->stopped(stop->first, stop->second);
  }

  CursesTerminal& terminal_;
  replay::ControlledReplay* replay_ = nullptr;
};

// Runs inside a signal handler, so it must not throw and works only with a local Ending and the
// two borrowed pointers. When endingFor has nothing to give for this status, the file is left as
// it is.
void writeRecordingEnd(int status) noexcept {
  replay::Recorder::Ending ending;
  if (endingRecorder == nullptr || endingFile == nullptr || !endingRecorder->endingFor(status, ending))
    return;
  endingFile->appendFromHandler(ending.bytes, ending.length, ending.tail.data(), ending.tailLength);
}

// `-` stands for standard input or output.
constexpr std::string_view standardStream = "-";

// A number from `least` to `most` for `option`, or nothing after one line on standard error.
std::optional<double> numberOption(const char* option, const std::string& text, double least, double most,
                                   const char* unit) {
  // strtod tells through `end` how far it read: nowhere for "fast", and short of the terminator
  // for "2x"; both are refused. The range test is written as a negation so that "nan", which
  // strtod accepts, fails it too.
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !(value >= least && value <= most)) {
    std::fprintf(stderr, "novacaduceus: %s takes a number%s from %g to %g, not '%s'\n", option, unit, least,
                 most, shownSafely(text).c_str());
    return std::nullopt;
  }
  return value;
}

// A recording's start as a reader takes it: the date and time in UTC.
std::string utcTime(long long unixTime) {
  // The time comes out of the recording and may be too large for a calendar year; the bare number
  // of seconds is shown when the conversion fails.
  const auto time = static_cast<std::time_t>(unixTime);
  std::tm parts{};
  std::array<char, 64> text{};
  if (gmtime_r(&time, &parts) == nullptr ||
      std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S UTC", &parts) == 0)
    return std::to_string(unixTime);
  return text.data();
}

}  // namespace

// Always gives 2, so that a caller can report a problem and return the exit status in one
// statement.
int RecordingSession::fail(const std::string& file, const std::string& problem) {
  const std::string name = file == standardStream ? std::string("standard input") : shownSafely(file);
  std::fprintf(stderr, "novacaduceus: %s: %s\n", name.c_str(), problem.c_str());
  return 2;
}

// The pointer leads into this session, and takeOptions assigns through it. --check is not in the
// table because it takes no value.
std::optional<std::string>* RecordingSession::valueOf(std::string_view option) {
  const std::array<std::pair<std::string_view, std::optional<std::string>*>, 6> options{{
      {"--record", &recordPath_},
      {"--replay", &replayPath_},
      {"--cast", &castPath_},
      {"--speed", &speedText_},
      {"--idle-limit", &idleLimitText_},
      {"--info", &infoPath_},
  }};
  for (const auto& [name, value] : options) {
    if (name == option) return value;
  }
  return nullptr;
}

// Compacts argv in place: words that are not recording options move down to `kept`. From "--record
// a --help" the first two are consumed, --help moves to argv[1] and argc becomes 2. An option
// given twice keeps its last value.
std::optional<int> RecordingSession::takeOptions(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    std::optional<std::string>* value = valueOf(option);
    if (value == nullptr) {
      if (option == "--check")
        check_ = true;
      else
        argv[kept++] = argv[i];
      continue;
    }
    // The next word is taken as the value whatever it looks like, so "--record --check" names a
    // file "--check" and does not turn the check on.
    if (auto wrong = refusedValue(option, i + 1 < argc ? argv[i + 1] : nullptr)) return wrong;
    *value = argv[++i];
  }
  argc = kept;
  // Combinations are judged before openFiles, so that a contradictory command line neither creates
  // nor touches a file.
  if (auto wrong = checkCombination()) return wrong;
  if (!active() || argc > 1) return std::nullopt;  // other arguments: the usual message
  return openFiles();
}

// The conditions are tried in order and the first that holds gives the message: --info with both
// --record and --replay is reported as an --info mistake. Only after that are the numbers parsed,
// so speed_ and idleLimitMicros_ keep their defaults when their options are absent.
std::optional<int> RecordingSession::checkCombination() {
  const bool speedGiven = speedText_.has_value();
  const char* misplaced =
      infoPath_ && (recordPath_ || replayPath_ || check_ || castPath_ || speedGiven || idleLimitText_)
          ? "--info with other options"
      : recordPath_ && replayPath_ ? "--record with --replay"
      : !replayPath_ && (check_ || castPath_ || speedGiven || idleLimitText_)
          ? "--check, --cast, --speed and --idle-limit without --replay"
      : headless() && speedGiven ? "--speed with --check or --cast"
                                 : nullptr;
  if (misplaced != nullptr) {
    std::fprintf(stderr, "novacaduceus: %s; try 'novacaduceus --help'\n", misplaced);
    return 2;
  }
  if (speedGiven) {
    const auto speed = numberOption("--speed", *speedText_, 0.01, 1000, "");
    if (!speed) return 2;
    speed_ = *speed;
  }
  if (idleLimitText_) {
    // The lower bound keeps the result well above 0, which stands for no limit, and the upper one
    // gives 1e12 microseconds, far inside 64 bits. 2.5 seconds become 2500000.
    const auto seconds = numberOption("--idle-limit", *idleLimitText_, 0.01, 1e6, " of seconds");
    if (!seconds) return 2;
    idleLimitMicros_ = static_cast<std::int64_t>(*seconds * 1e6);
  }
  return std::nullopt;
}

// `problem` carries the outcome through each stage: it stays empty on success, and a reader that
// returns nothing must have filled it, since the file is dereferenced once it is found empty.
std::optional<int> RecordingSession::readRecording(const std::string& path) {
  std::string problem;
  std::optional<ReadFile> file;
  if (path == standardStream) {
    if (::isatty(STDIN_FILENO) == 1)
      problem = "is a terminal: a recording comes through a pipe or from a file ('< FILE')";
    else
      file = readStandardInput(replay::maxRecordingBytes, problem);
  } else {
    file = readRecordingFile(path, replay::maxRecordingBytes, problem);
  }
  // Validation comes before the bytes are stored, so the later runs can rely on bytes_ holding a
  // recording that passed it.
  if (file) problem = replay::validate(file->bytes);
  if (!problem.empty()) return fail(path, problem);
  bytes_ = std::move(file->bytes);
  // Kept for openFiles, which hands it to the opening of the cast file so that the output can be
  // told from the recording being read.
  replayedId_ = file->id;
  return std::nullopt;
}

// The recording is read before the cast file is opened, because the latter needs replayedId_.
// --info stops after reading.
std::optional<int> RecordingSession::openFiles() {
  if (infoPath_) return readRecording(*infoPath_);
  if (replayPath_) {
    if (auto wrong = readRecording(*replayPath_)) return wrong;
    // A replay in the terminal takes the viewer's keys from the terminal once the recording
    // has come through standard input.
    if (*replayPath_ == standardStream && !headless()) {
      // O_NOCTTY keeps the open from giving the process a new controlling terminal. dup2 then puts
      // the terminal in the place of the used-up pipe; if the open fails, standard input stays as
      // it was.
      const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
      if (tty >= 0) {
        ::dup2(tty, STDIN_FILENO);
        ::close(tty);
      }
    }
  }
  if (recordPath_) {
    std::string problem;
    file_ = RecordingFile::create(*recordPath_, recordingFiles, problem);
    if (!file_) return fail(*recordPath_, problem);
  }
  if (castPath_ && *castPath_ != standardStream) {
    std::string problem;
    castFile_ = FileWrittenWhole::open(*castPath_, castFiles, replayedId_, problem);
    if (!castFile_) return fail(*castPath_, problem);
  }
  return std::nullopt;
}

// Zero has a meaning in the header: no columns means no window was known, and a start of 0 means
// that the time was not told. A length of 83500000 microseconds prints as 83.500 s.
int RecordingSession::runInfo() {
  const replay::Summary summary = replay::summarize(bytes_);
  const replay::Header& header = summary.header;
  std::printf("format: %d\n", header.version);
  std::printf("game: %s\n", shownSafely(header.game).c_str());
  if (header.cols > 0)
    std::printf("window: %dx%d\n", header.cols, header.rows);
  else
    std::puts("window: none (not recorded in a terminal)");
  std::printf("recorded: %s\n", header.started != 0 ? utcTime(header.started).c_str() : "not told");
  std::printf("time: %s (%.3f s)\n", replay::timeText(summary.lengthMicros).c_str(),
              static_cast<double>(summary.lengthMicros) / 1e6);
  std::printf("steps: %llu\n", static_cast<unsigned long long>(summary.steps));
  if (summary.endStatus)
    std::printf("end: the game ended with status %d\n", *summary.endStatus);
  else
    std::printf("end: cut short after step %llu\n", static_cast<unsigned long long>(summary.steps));
  return 0;
}

// Runs the real game code on replayed doors: the flow drives the console, the console presents to
// the ReplayTerminal, and its screens go on to the digest and from there to the cast, or to a
// terminal that does nothing. No pacing takes place here, which is why --speed is refused with it.
int RecordingSession::runHeadless() {
  replay::Player player(bytes_, idleLimitMicros_);
  const bool castOut = castPath_ && *castPath_ == standardStream;
  std::unique_ptr<CastTerminal> cast;
  if (castPath_) {
    // Stamped with the recording's own start (0 when it does not tell), so that a recording
    // always gives the same cast.
    cast = std::make_unique<CastTerminal>(
        castOut ? stdout : castFile_->stream(), [&player] { return player.nowMicros(); },
        player.header().started, "novacaduceus " + player.header().game, idleLimitMicros_);
  }
  // From here on each object holds references to ones declared above it, so the order of these
  // declarations is also what keeps them valid until the end.
  NoTerminal nothing;
  replay::ScreenDigest digest(cast ? static_cast<Terminal&>(*cast) : nothing);
  replay::ReplayTerminal terminal(player, digest);
  replay::ReplayClock clock(player);
  SilentSpeaker speaker;
  Console console(terminal, clock, speaker);
  ScreenFlow flow(console);
  std::string end;
  try {
    try {
      flow.run();
    } catch (const ProgramExit& exit) {
      // A ReplayStop thrown by finish would not be caught by a handler beside this one, only by an
      // enclosing try, hence the two levels.
      player.finish(exit.status);
      end = "the game ended with status " + std::to_string(exit.status) + " after step " +
            std::to_string(player.stepNumber());
    }
  } catch (const replay::ReplayStop& stop) {
    stop_ = stop;
    end = stop.message;
    // What the player saw last: the screen after the last step, which the wait that showed
    // it did not live to record.
    if (stop.why == replay::ReplayStop::Why::RecordingEnds) console.show();
  }
  // A cast on standard output is all it gets there.
  for (int row = 1; row <= Screen::rows && !castOut; ++row) {
    std::string line;
    // Rows and columns count from 1, and each row is printed at full width with its trailing
    // blanks.
    for (int col = 1; col <= Screen::cols; ++col) line += cp437::toUtf8(digest.last().cell(row, col).ch);
    std::printf("%s\n", line.c_str());
  }
  if (!castOut) {
    std::printf("screens: %llu\ndigest: %s\nend: %s\n", static_cast<unsigned long long>(digest.screens()),
                digest.digest().c_str(), end.c_str());
  }
  // Flushing comes first, so that an error still hidden in the buffer shows before the cast is
  // asked whether its writing went well.
  if (castOut && (std::fflush(stdout) != 0 || !cast->good())) {
    std::fprintf(stderr, "novacaduceus: standard output: cannot be written: %s\n", std::strerror(errno));
    return 2;
  }
  // The file is committed only when every write succeeded, and commit can itself fill `problem`.
  // The reset comes before the failure is reported, so no partial cast is left behind.
  if (castFile_) {
    std::string problem;
    if (!cast->good()) problem = std::string("cannot be written: ") + std::strerror(errno);
    if (problem.empty()) castFile_->commit(problem);
    castFile_.reset();  // a cast not put in place is taken away
    if (!problem.empty()) return fail(*castPath_, problem);
  }
  // Only a divergence makes the status 1; a recording that simply ends early still gives 0. The
  // flush puts the printed screen ahead of the message when both streams go to one place.
  if (stop_ && stop_->why == replay::ReplayStop::Why::Diverged) {
    std::fflush(stdout);
    std::fprintf(stderr, "novacaduceus: %s: %s\n", shownSafely(*replayPath_).c_str(), stop_->message.c_str());
    return 1;
  }
  return 0;
}

// Without --record the real doors are passed straight through. With it, the clock and the terminal
// are wrapped, but the speaker is not. The references returned point into members, so the session
// must outlive the game.
RecordingSession::Doors RecordingSession::wire(Terminal& keyed, Clock& clock, DeferredSpeaker& speaker) {
  if (file_) {
    replay::Header header;
    header.game = NOVA_VERSION;
    const auto size = windowSize();
    if (size) std::tie(header.cols, header.rows) = *size;
    header.started = std::time(nullptr);
    // The callback borrows the file. file_ is declared before recorder_, so it is destroyed after
    // it.
    recorder_ = std::make_unique<replay::Recorder>(
        header, [file = file_.get()](std::string_view bytes) { return file->append(bytes); }, clock);
    recordingClock_ = std::make_unique<replay::RecordingClock>(clock, *recorder_);
    // Gets the same size reading that went into the header, or 0 by 0 when there was none, as the
    // starting point for later changes.
    recordingTerminal_ = std::make_unique<replay::RecordingTerminal>(
        keyed, *recorder_, [] { return windowSize(); }, size.value_or(std::pair<int, int>{0, 0}));
    // The pointers are in place before the handler is told about them, so a signal between these
    // lines finds nothing half set.
    endingRecorder = recorder_.get();
    endingFile = file_.get();
    terminal_signals::setLastWords(writeRecordingEnd);
    return {*recordingTerminal_, *recordingClock_, speaker};
  }
  return {keyed, clock, speaker};
}

// run may call the lambda more than once, since a seek back starts the game again. Console, flow
// and speaker wrapper are therefore built inside it, and no state of an earlier pass leaks into
// the next.
int RecordingSession::replay(CursesTerminal& terminal, Clock& clock, DeferredSpeaker& speaker) {
  ReplayViewer viewer(terminal);
  replay::ControlledReplay replay(bytes_, viewer, clock, speaker, {speed_, idleLimitMicros_});
  viewer.watch(replay);
  replayed_ = replay.run([&speaker](Terminal& doors, Clock& replayClock, Speaker& tones) {
    // The speaker's device opens at the first key of the recording, as in play.
    OpenSpeakerOnFirstKey keyed(doors, speaker);
    Console console(keyed, replayClock, tones);
    ScreenFlow flow(console);
    try {
      flow.run();
    } catch (const replay::ReplayStop& stop) {
      // The last screen is drawn before the stop is passed on, as run still needs the exception to
      // learn how the pass ended.
      if (stop.why == replay::ReplayStop::Why::RecordingEnds) console.show();
      throw;
    }
  });
  stop_ = replayed_->stop;
  return replayed_->status.value_or(0);
}

// The handler is detached first; a signal arriving while the recorder writes its own end could
// otherwise add a second one.
void RecordingSession::finish(int status) {
  terminal_signals::setLastWords(nullptr);
  if (recorder_) recorder_->finish(status);
}

int RecordingSession::report(int status) {
  // A recording that stopped early is only noted and leaves the game's status alone. The file's
  // own problem is preferred as the reason, since it is the more exact one.
  if (recorder_ && !recorder_->stopped().empty()) {
    const std::string why = file_->problem().empty() ? recorder_->stopped() : file_->problem();
    std::fprintf(stderr, "novacaduceus: %s: the recording stopped after %llu bytes: %s\n",
                 shownSafely(*recordPath_).c_str(),
                 static_cast<unsigned long long>(recorder_->bytesWritten()), why.c_str());
  }
  // After a replay the status passed in is ignored: a divergence gives 1, a viewer who ended it
  // gives the viewer's status, and anything else gives 0, even where the recorded game ended with
  // an error.
  if (replayPath_) {
    if (stop_ && stop_->why == replay::ReplayStop::Why::Diverged) {
      std::fprintf(stderr, "novacaduceus: %s: %s\n", shownSafely(*replayPath_).c_str(),
                   stop_->message.c_str());
      return 1;
    }
    return replayed_ && replayed_->viewerEnded ? replayed_->viewerStatus : 0;
  }
  return status;
}

}  // namespace nova
