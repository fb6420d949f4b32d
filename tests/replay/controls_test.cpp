// The viewer's controls of a replay, on a virtual clock: a seek shows the screen that a replay
// standing at that instant shows, without a present, a tone or a sleep on the way; a pause
// holds the position, a step goes on to the next screen, the speed doubles and halves within
// its bounds, a stopped process resumes where it was, and the idle limit shortens the
// timeline but not the screens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "flow/screen_flow.h"
#include "replay/controls.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova::replay {
namespace {

constexpr std::int64_t second = 1000000;

std::string screenText(const Screen& screen) {
  std::string text;
  for (const std::string& row : test::screenRows(screen)) text += row + '\n';
  return text;
}

// A game recorded on the headless console: the title, a mission with `entries`, the prompt at
// its end answered with Esc (`idleSeconds` after the start when given: a player who walked
// away), the farewell.
std::string recordGame(const std::vector<std::string>& entries, double idleSeconds = 0) {
  test::Headless h;
  std::string bytes;
  Header header;
  header.game = "test";
  Recorder recorder(
      header,
      [&bytes](std::string_view more) {
        bytes += more;
        return true;
      },
      h.clock);
  RecordingClock clock(h.clock, recorder);
  RecordingTerminal terminal(h.terminal, recorder);
  Console console(terminal, clock, h.speaker);
  ScreenFlow flow(console);
  h.terminal.typeWhenShown("Press 'S' to", {"s"});
  h.terminal.typeWhenShown("Instructions (Y/N) ?", {"n"});
  const char* prompts[] = {"To Engines ?", "To Life Support ?", "To Sheilds ?", "boosters?", "sheild?"};
  for (std::size_t i = 0; i < entries.size(); ++i) h.terminal.typeWhenShown(prompts[i], test::entry(entries[i]));
  if (idleSeconds > 0)
    h.terminal.typeAt(idleSeconds, {"\x1b"});
  else
    h.terminal.typeWhenShown("Press any key for another game", {"\x1b"});
  h.terminal.typeWhenShown("Bye Bye!", {"q"});
  const int status = h.runToExit([&] { flow.run(); });
  recorder.finish(status);
  EXPECT_EQ(status, 0);
  return bytes;
}

// A mission that ends with the crew dead after a voyage of eight turns.
const std::string& mission() {
  static const std::string bytes = recordGame({"200", "50", "150", "96", "97"});
  return bytes;
}

// The game as the terminal and the page run it on a replay's doors.
void runGame(Terminal& terminal, Clock& clock, Speaker& speaker) {
  Console console(terminal, clock, speaker);
  ScreenFlow flow(console);
  try {
    flow.run();
  } catch (const ReplayStop& stop) {
    if (stop.why == ReplayStop::Why::RecordingEnds) console.show();
    throw;
  }
}

// What a replay standing at `instant` shows: the last screen presented before the first step
// recorded after it (or, past the end, the last screen of all).
// The recording replayed at once on the headless doors, as --check replays it: the digest of
// its screens, how many there were, and how many tones it played.
struct HeadlessRun {
  std::string digest;
  std::uint64_t screens = 0;
  std::size_t tones = 0;
};
HeadlessRun replayedAtOnce(std::string_view bytes) {
  Player player(bytes);
  ScreenDigest headless;
  ReplayTerminal terminal(player, headless);
  ReplayClock replayClock(player);
  test::RecordingSpeaker silent;
  EXPECT_THROW(runGame(terminal, replayClock, silent), ProgramExit);
  return {headless.digest(), headless.screens(), silent.tones.size()};
}

Screen screenAt(std::string_view bytes, std::int64_t instant, std::int64_t idleLimit = 0) {
  struct Reached {};
  struct StopAfter : Pace {
    std::int64_t instant = 0;
    void until(std::int64_t micros) override {
      if (micros > instant) throw Reached{};
    }
  } pace;
  pace.instant = instant;
  Player player(bytes, idleLimit);
  player.setPace(pace);
  ScreenDigest digest;
  ReplayTerminal terminal(player, digest);
  ReplayClock clock(player);
  test::RecordingSpeaker speaker;
  try {
    runGame(terminal, clock, speaker);
  } catch (const Reached&) {
  } catch (const ProgramExit&) {
  }
  return digest.last();
}

// What the viewer sees at the first wait after the replay has taken a key of the script: the
// position and the screen.
struct Look {
  std::int64_t position;
  Screen screen;
};

// The viewer's side on a virtual clock: its waits move the clock on to the next key of its
// script, one key a wait, and it keeps the screen last presented to it.
class Viewer : public Terminal {
 public:
  explicit Viewer(test::VirtualClock& clock) : clock_(clock) {}
  void present(const Screen& screen, CursorShape /*cursor*/) override {
    shown = screen;
    ++presents;
  }
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override {
    if (lookNext) looks.push_back({replay->state().position, shown});
    lookNext = false;
    if (onWait) onWait();
    const std::int64_t until = clock_.now() + (timeoutMicros < 0 ? 3600 * second : timeoutMicros);
    if (!script_.empty() && script_.front().first <= until) {
      clock_.sleepUntil(script_.front().first);
      if (script_.front().second == "stop") {
        // SIGTSTP, and SIGCONT ten seconds later.
        clock_.advance(10 * second);
        replay->stopped(script_.front().first, clock_.now());
      } else {
        keys.push_back(script_.front().second);
      }
      script_.erase(script_.begin());
      lookNext = true;
    } else {
      clock_.sleepUntil(until);
    }
    return {};
  }
  void bell() override {}
  void expect(KeyWait /*what*/) override {}

  // `key` comes `seconds` into the viewer's time ("stop": the process is stopped for 10 s);
  // in the order of their times.
  void press(double seconds, std::string key) {
    script_.emplace_back(static_cast<std::int64_t>(seconds * 1e6), std::move(key));
  }

  ControlledReplay* replay = nullptr;
  Screen shown;
  int presents = 0;
  std::vector<Look> looks;
  bool lookNext = false;
  std::function<void()> onWait;

 private:
  test::VirtualClock& clock_;
  std::vector<std::pair<std::int64_t, std::string>> script_;
};

// One replay of `bytes` with its viewer, speaker and clock.
struct Watched {
  explicit Watched(std::string_view bytes, ControlledReplay::Options options = {})
      : viewer(clock), replay(bytes, viewer, clock, speaker, options) {
    viewer.replay = &replay;
  }
  ControlledReplay::Outcome run() { return replay.run(runGame); }

  test::VirtualClock clock;
  Viewer viewer;
  test::RecordingSpeaker speaker;
  ControlledReplay replay;
};

const std::string left = keys::extended(keys::scan::left);
const std::string right = keys::extended(keys::scan::right);

TEST(ReplayControls, ASeekShowsWhatAReplayStandingThereShowsWithoutPresentsTonesOrSleeps) {
  const std::string& bytes = mission();
  const std::int64_t length = Player::length(bytes);
  ASSERT_GT(length, 35 * second);
  // The title, the menu's click, the mission's screens, moments in the voyage, the end.
  for (const std::int64_t instant : {std::int64_t{0}, second / 3, 2 * second, 7 * second + 500000, 15 * second,
                                     24 * second, 33 * second, length - 1000, length}) {
    SCOPED_TRACE(instant);
    Watched w(bytes);
    w.replay.pause();
    w.replay.seekTo(instant);
    std::int64_t waited = -1;
    w.viewer.onWait = [&] {
      if (waited < 0) waited = w.clock.now();
      w.replay.end();
    };
    w.run();
    EXPECT_EQ(screenText(w.viewer.shown), screenText(screenAt(bytes, instant)));
    EXPECT_EQ(w.viewer.presents, 1) << "only the screen sought is shown";
    EXPECT_EQ(w.speaker.tones.size(), 0u) << "no tone on the way";
    EXPECT_LE(waited, 0) << "no sleep on the way";
    EXPECT_EQ(w.replay.state().position, instant);
  }
}

TEST(ReplayControls, TheArrowsSeekFiveSecondsBackFromTheStartAndAheadInPlace) {
  const std::string& bytes = mission();
  Watched w(bytes);
  // 20 s in: back to 15 s; a second later (16 s) ahead to 21 s; at 22 s twice ahead, 27 s and
  // 32 s; at 23 s (33 s) back to 28 s; at 23.5 s (28.5 s) back twice, 23.5 s and 18.5 s.
  const std::vector<std::pair<double, std::string>> script = {{20, left},  {21, right}, {22, right}, {22, right},
                                                              {23, left},  {23.5, left}, {23.5, left}, {24, "q"}};
  for (const auto& [at, key] : script) w.viewer.press(at, key);
  const auto outcome = w.run();
  EXPECT_TRUE(outcome.viewerEnded);
  const std::vector<double> arrived = {15, 21, 27, 32, 28, 23.5, 18.5};
  ASSERT_EQ(w.viewer.looks.size(), arrived.size());
  for (std::size_t i = 0; i < arrived.size(); ++i) {
    SCOPED_TRACE(arrived[i]);
    const auto& look = w.viewer.looks[i];
    EXPECT_EQ(look.position, static_cast<std::int64_t>(arrived[i] * 1e6));
    EXPECT_EQ(screenText(look.screen), screenText(screenAt(bytes, look.position)));
  }
}

TEST(ReplayControls, WithoutKeysTheReplayShowsTheRecordedScreensAtTheirTimes) {
  const std::string& bytes = mission();
  test::VirtualClock clock;
  Viewer viewer(clock);
  ScreenDigest seen(viewer);
  test::RecordingSpeaker speaker;
  ControlledReplay replay(bytes, seen, clock, speaker, {});
  viewer.replay = &replay;
  const auto outcome = replay.run(runGame);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(outcome.stop);
  EXPECT_FALSE(outcome.viewerEnded);

  const HeadlessRun headless = replayedAtOnce(bytes);
  EXPECT_EQ(seen.digest(), headless.digest);
  EXPECT_EQ(seen.screens(), headless.screens);
  EXPECT_EQ(clock.now(), Player::length(bytes)) << "at the recorded pace";
  EXPECT_EQ(speaker.tones.size(), headless.tones) << "every tone sounds";
}

TEST(ReplayControls, SpaceHoldsThePositionAndTheScreenUntilItGoesOn) {
  const std::string& bytes = mission();
  Watched w(bytes);
  w.viewer.press(5, " ");
  w.viewer.press(12, "x");  // not a control: nothing
  w.viewer.press(15, " ");
  w.viewer.press(18, "q");
  w.run();
  ASSERT_EQ(w.viewer.looks.size(), 3u);
  EXPECT_EQ(w.viewer.looks[0].position, 5 * second);
  EXPECT_EQ(w.viewer.looks[1].position, 5 * second) << "paused 7 s later";
  EXPECT_EQ(screenText(w.viewer.looks[1].screen), screenText(w.viewer.looks[0].screen));
  EXPECT_EQ(screenText(w.viewer.looks[1].screen), screenText(screenAt(bytes, 5 * second)));
  EXPECT_EQ(w.viewer.looks[2].position, 5 * second) << "goes on from where it stood";
  EXPECT_EQ(w.replay.state().position, 8 * second) << "three seconds after going on";
}

TEST(ReplayControls, AStoppedProcessResumesTheReplayWhereItWas) {
  const std::string& bytes = mission();
  Watched w(bytes);
  w.viewer.press(4, "stop");  // from 4 s to 14 s of the viewer's time
  w.viewer.press(16, "q");
  w.run();
  EXPECT_EQ(w.replay.state().position, 6 * second) << "the 10 s stopped are not the replay's";
  ASSERT_EQ(w.viewer.looks.size(), 1u);
  EXPECT_EQ(w.viewer.looks[0].position, 4 * second);
  EXPECT_EQ(screenText(w.viewer.looks[0].screen), screenText(screenAt(bytes, 4 * second)));
}

TEST(ReplayControls, PlusAndMinusDoubleAndHalveTheSpeedWithinItsBounds) {
  const std::string& bytes = mission();
  Watched w(bytes);
  w.viewer.press(2, "+");  // 2 s in, then twice as fast
  w.viewer.press(4, "-");  // 6 s in
  w.viewer.press(4, "-");  // half as fast
  w.viewer.press(8, "q");  // 8 s in
  w.run();
  EXPECT_EQ(w.replay.state().position, 8 * second);
  EXPECT_EQ(w.replay.state().speed, 0.5);
  ASSERT_EQ(w.viewer.looks.size(), 3u);
  EXPECT_EQ(w.viewer.looks[1].position, 6 * second);

  Watched bounds(bytes);
  for (int i = 0; i < 8; ++i) bounds.replay.faster();
  EXPECT_EQ(bounds.replay.state().speed, ControlledReplay::fastest);
  for (int i = 0; i < 12; ++i) bounds.replay.slower();
  EXPECT_EQ(bounds.replay.state().speed, ControlledReplay::slowest);
  // A speed given outside the bounds stays until a key moves it towards them.
  Watched fast(bytes, {.speed = 100});
  fast.replay.faster();
  EXPECT_EQ(fast.replay.state().speed, 100);
  fast.replay.slower();
  EXPECT_EQ(fast.replay.state().speed, 50);
}

TEST(ReplayControls, DotStepsWhilePausedToEachNextScreenAsASeekThereShowsIt) {
  const std::string& bytes = mission();
  Watched w(bytes);
  w.viewer.press(1, ".");  // playing: nothing
  w.viewer.press(6, " ");
  // Ten steps through the voyage's turns to the arrival report, the crew dead; the next goes on to
  // the end, as the prompt, the farewell and the game's end come at one instant of this
  // recording (its keys came the moment their screens did), and a seek there goes on too.
  for (int i = 0; i < 11; ++i) w.viewer.press(7, ".");
  w.viewer.press(8, "q");
  const auto outcome = w.run();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(outcome.viewerEnded);
  ASSERT_EQ(w.viewer.looks.size(), 12u);
  EXPECT_EQ(w.viewer.looks[0].position, 1 * second);
  std::int64_t before = w.viewer.looks[1].position;
  std::string shown = screenText(w.viewer.looks[1].screen);
  for (std::size_t i = 2; i < w.viewer.looks.size(); ++i) {
    const Look& look = w.viewer.looks[i];
    SCOPED_TRACE(look.position);
    EXPECT_GT(look.position, before);
    EXPECT_NE(screenText(look.screen), shown) << "a step shows another screen";
    EXPECT_EQ(screenText(look.screen), screenText(screenAt(bytes, look.position)));
    before = look.position;
    shown = screenText(look.screen);
  }
  EXPECT_EQ(screenText(w.viewer.shown), screenText(screenAt(bytes, Player::length(bytes))));
}

TEST(ReplayControls, TheIdleLimitShortensLongWaitsButNotTheScreens) {
  // The player walks away at the prompt after the mission and comes back five minutes in.
  const std::string bytes = recordGame({"200", "50", "150", "96", "97"}, 300);
  const std::int64_t full = Player::length(bytes);
  const std::int64_t limited = Player::length(bytes, 2 * second);
  EXPECT_GE(full, 300 * second);
  EXPECT_LT(limited, 40 * second);

  test::VirtualClock clock;
  Viewer viewer(clock);
  ScreenDigest seen(viewer);
  test::RecordingSpeaker speaker;
  ControlledReplay replay(bytes, seen, clock, speaker, {.idleLimitMicros = 2 * second});
  viewer.replay = &replay;
  EXPECT_EQ(replay.run(runGame).status, 0);
  EXPECT_EQ(clock.now(), limited);

  EXPECT_EQ(seen.digest(), replayedAtOnce(bytes).digest) << "the same screens in the same order";
  // A seek on the shortened timeline lands where a replay standing there stands.
  EXPECT_EQ(screenText(screenAt(bytes, limited - second, 2 * second)), screenText(screenAt(bytes, full - second)));
}

TEST(ReplayControls, TheStatusTellsPositionLengthSpeedAndPause) {
  EXPECT_EQ(statusText({.position = 12345678, .length = 83 * second, .speed = 1, .paused = false}),
            "0:12.3 / 1:23.0  1x");
  EXPECT_EQ(statusText({.position = 0, .length = 600 * second, .speed = 0.25, .paused = true}),
            "0:00.0 / 10:00.0  0.25x  paused");
}

}  // namespace
}  // namespace nova::replay
