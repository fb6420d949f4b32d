// The browser's game: wires the page's doors (its canvas, clock and Web Audio) into one Console
// and runs the screens, recording every game in memory, or replays a recording at its pace. It
// stands beside main.cpp, above the layers, because it needs the flow, the replay layer and the
// browser's doors, which no layer below may all include.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_speaker.h"
#include "platform/web/web_terminal.h"
#include "replay/controls.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/recording.h"

#ifndef NOVA_VERSION
#define NOVA_VERSION "unknown"
#endif

namespace {

// What the page keeps of a recording at most, in the module's fixed memory: a day at the
// title, a thousand whole games. A longer recording stops there, as one whose disk is full.
constexpr std::size_t pageRecordingBytes = std::size_t{4} << 20;

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the page's calls below
// reach these between its calls into a game, with no object of their own.
// The recording of the game that runs or ran last, and its recorder while it runs.
std::string recording;
nova::replay::Recorder* activeRecorder = nullptr;
// The recording the page replays, and in one line what is wrong with it or where its replay
// left it; empty when nothing is.
std::string replayed;
std::string replayProblem;
nova::replay::ControlledReplay* activeReplay = nullptr;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// The recorder of one game, in reach of novaRecordingSize while the game runs.
class RecorderInReach {
 public:
  explicit RecorderInReach(nova::replay::Recorder& recorder) { activeRecorder = &recorder; }
  ~RecorderInReach() { activeRecorder = nullptr; }
  RecorderInReach(const RecorderInReach&) = delete;
  RecorderInReach& operator=(const RecorderInReach&) = delete;
  RecorderInReach(RecorderInReach&&) = delete;
  RecorderInReach& operator=(RecorderInReach&&) = delete;
};

// The replay that runs, in reach of novaSeek.
class ReplayInReach {
 public:
  explicit ReplayInReach(nova::replay::ControlledReplay& replay) { activeReplay = &replay; }
  ~ReplayInReach() { activeReplay = nullptr; }
  ReplayInReach(const ReplayInReach&) = delete;
  ReplayInReach& operator=(const ReplayInReach&) = delete;
  ReplayInReach(ReplayInReach&&) = delete;
  ReplayInReach& operator=(ReplayInReach&&) = delete;
};

bool keep(std::string_view bytes) {
  if (recording.size() + bytes.size() > pageRecordingBytes) return false;
  recording.append(bytes);
  return true;
}

}  // namespace

// The page (web/games.js) starts a game with novaRun or a replay with novaReplay and, once it
// has ended, another on a key. Both suspend whenever the game waits, so the page calls them
// asynchronously.
extern "C" {

// One game from the title screen to its end, recorded; returns the exit status the terminal's
// game would end with.
int novaRun() {
  nova::WebClock clock;
  nova::WebTerminal terminal;
  nova::WebSpeaker speaker;
  recording.clear();
  nova::replay::Header header;
  header.game = NOVA_VERSION;
  // The page's screen is the game's 80x25, whatever the window.
  header.cols = nova::Screen::cols;
  header.rows = nova::Screen::rows;
  header.started = std::time(nullptr);
  nova::replay::Recorder recorder(header, keep, clock);
  const RecorderInReach inReach(recorder);
  nova::replay::RecordingClock recordingClock(clock, recorder);
  nova::replay::RecordingTerminal recordingTerminal(terminal, recorder);
  nova::Console console(recordingTerminal, recordingClock, speaker);
  nova::ScreenFlow flow(console);
  int status = 0;
  try {
    flow.run();
  } catch (const nova::ProgramExit& exit) {
    status = exit.status;
  }
  recorder.finish(status);
  return status;
}

// The recording of the game that runs or ran last, as it stands: its size, every step so far
// written out; then where its bytes are, until the next game starts.
int novaRecordingSize() {
  if (activeRecorder != nullptr) activeRecorder->flush();
  return static_cast<int>(recording.size());
}
const char* novaRecordingData() { return recording.data(); }

// Room for the `size` bytes of a recording to replay, which the page writes before
// novaLoadReplay.
char* novaReplayBuffer(int size) {
  replayed.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  return replayed.data();
}

// Checks the recording in novaReplayBuffer from end to end, as --replay does before anything
// is shown: in one line what is wrong with it, or the empty text when it replays.
const char* novaLoadReplay() {
  replayProblem =
      replayed.size() > pageRecordingBytes
          ? "longer than the " + std::to_string(pageRecordingBytes >> 20) + " MiB the page replays"
          : nova::replay::validate(replayed);
  return replayProblem.c_str();
}

// The recording loaded, replayed at its pace under the viewer's controls (Space, the arrows,
// '.', + and -, Esc or q, and novaSeek), each change told to the page's position bar. It
// ends as the recorded game did, or on the screen its last step leaves when it was cut short;
// where the game asks for something else than the recording holds, novaReplayProblem says so.
// Returns the status the recorded game ended with, or 0.
int novaReplay() {
  nova::WebClock clock;
  nova::WebTerminal terminal;
  nova::WebSpeaker speaker;
  replayProblem.clear();
  nova::replay::ControlledReplay replay(replayed, terminal, clock, speaker, {});
  const ReplayInReach inReach(replay);
  replay.onChange([](const nova::replay::ReplayState& state) {
    novaJsReplayState(static_cast<double>(state.position) / 1000, static_cast<double>(state.length) / 1000,
                      state.speed, state.paused ? 1 : 0);
  });
  const auto outcome = replay.run([](nova::Terminal& shown, nova::Clock& answers, nova::Speaker& tones) {
    nova::Console console(shown, answers, tones);
    nova::ScreenFlow flow(console);
    try {
      flow.run();
    } catch (const nova::replay::ReplayStop& stop) {
      // What the player saw last: the screen after the last step, which the wait that showed
      // it did not live to record.
      if (stop.why == nova::replay::ReplayStop::Why::RecordingEnds) console.show();
      throw;
    }
  });
  if (outcome.stop && outcome.stop->why == nova::replay::ReplayStop::Why::Diverged)
    replayProblem = outcome.stop->message;
  return outcome.status.value_or(0);
}

// The position bar moved: the replay goes to `millis` into the recording, when its wait
// returns (the page ends it at once).
void novaSeek(double millis) {
  if (activeReplay != nullptr) activeReplay->seekTo(static_cast<std::int64_t>(millis * 1000));
}

// Where the last replay left its recording, when it is not where the recording ends.
const char* novaReplayProblem() { return replayProblem.c_str(); }

}  // extern "C"
