// A replay its viewer steers, the same in a terminal and in the page: Space pauses and goes on,
// the arrows seek 5 s back and ahead, `.` steps to the next screen while paused, + and - double
// and halve the speed (0.25x to 16x), Esc or q end it. ControlledReplay is the replay's pace:
// each answer of the recording waits for its time on the viewer's clock, and meanwhile the
// viewer's keys are read from the viewer's terminal (one short wait at a time, so that it needs
// no thread and runs wherever the game's own waits run). A seek runs the game on unseen, without
// a present, a tone or a sleep, to the instant sought — from the start again when that lies
// behind — and shows that screen: the very screen a replay standing at that instant shows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/screen.h"
#include "replay/player.h"

namespace nova::replay {

// Where a replay stands, on the timeline it shows (the idle limit applied), in microseconds.
struct ReplayState {
  std::int64_t position = 0;
  std::int64_t length = 0;
  double speed = 1;
  bool paused = false;
};

// "0:12.3": minutes, seconds and tenths (rounded down).
std::string timeText(std::int64_t micros);
// "0:12.3 / 0:48.0  1x  paused": the position, the length, the speed and the pause, in ASCII.
std::string statusText(const ReplayState& state);

class ControlledReplay : public Pace {
 public:
  // Runs the game, from the title, on the doors given, until it ends: its ProgramExit and any
  // ReplayStop pass out of it, and so does what a seek backwards throws. Where a ReplayStop of
  // Why::RecordingEnds comes out of the game, it shows the console once more (Console::show),
  // as the screen the recording leaves.
  using Game = std::function<void(Terminal& terminal, Clock& clock, Speaker& speaker)>;

  struct Options {
    double speed = 1;                  // the speed at the start
    std::int64_t idleLimitMicros = 0;  // 0: none (Timeline)
  };
  // `bytes`, a whole recording (validate), must outlive the replay. `viewer` gets the screens
  // and brings the viewer's keys and end requests; `clock` is the viewer's real time; `speaker`
  // sounds the recorded tones at their times.
  ControlledReplay(std::string_view bytes, Terminal& viewer, Clock& clock, Speaker& speaker, Options options);

  struct Outcome {
    std::optional<int> status;       // the game ended with it, the recording too (or cut short there)
    std::optional<ReplayStop> stop;  // the replay stopped before the game's end
    bool viewerEnded = false;        // the viewer ended it (Esc, q, end(), an end request)
    int viewerStatus = 0;            // and with this status (0, or a signal's)
  };
  // The whole replay; a seek behind the game's place runs `game` again from the start.
  Outcome run(const Game& game);

  // The viewer's commands. press() takes a key text (console/keys.h) and tells whether it is
  // one of the controls; the others may also come from a page's buttons and position bar.
  bool press(std::string_view key);
  void togglePause();
  void pause();
  void seekTo(std::int64_t micros);  // clamped to 0 .. length
  void seekBy(std::int64_t micros);
  void stepScreen();  // while paused: on to the next screen that differs, and paused there
  void faster();
  void slower();
  void end(int status = 0);
  // The viewer's process was stopped from `fromMicros` to `toMicros` of its clock (SIGTSTP
  // and SIGCONT): that time is not the replay's; it goes on from where it was.
  void stopped(std::int64_t fromMicros, std::int64_t toMicros);

  ReplayState state() const;
  // Called with the state before the replay shows its screen again while it waits (ten times
  // a second at most), and whenever a command changed it: for a status line or a position bar.
  void onChange(std::function<void(const ReplayState&)> watch) { watch_ = std::move(watch); }

  // The Pace, for the Player.
  void until(std::int64_t micros) override;
  void shown(const Screen& screen, CursorShape cursor) override;
  bool ended() const override { return ended_; }
  int endStatus() const override { return endStatus_; }
  bool showing() const override { return mode_ == Mode::Live; }

  static constexpr std::int64_t seekStepMicros = 5000000;
  static constexpr double slowest = 0.25, fastest = 16;

 private:
  enum class Mode { Live, Seeking, Stepping };
  struct Rewind {};  // thrown out of the game to run it again from the start
  class Tones;

  // The viewer's clock when the replay shows `micros`.
  std::int64_t realMicros(std::int64_t micros) const;
  std::int64_t livePosition() const;
  // Waits up to `micros` for the viewer's keys and acts on them.
  void listen(std::int64_t micros);
  // Shown from `position` on, at the pace (the screen goes out with the next wait).
  void arrive(std::int64_t position);
  void showLast();
  void changed() const;

  std::string_view bytes_;
  Terminal& viewer_;
  Clock& clock_;
  Speaker& speaker_;
  std::int64_t idleLimit_;
  std::int64_t length_;
  std::optional<Player> player_;  // the steps of the game's run now

  Mode mode_ = Mode::Live;
  bool rewind_ = false;
  std::int64_t target_ = 0;     // the instant sought
  std::int64_t answered_ = 0;   // the latest time of a step answered: where the screen shown stands
  std::int64_t anchorPos_ = 0;  // the position at anchorReal_ (while paused: the position)
  std::int64_t anchorReal_ = 0;
  double speed_;
  bool paused_ = false;
  bool ended_ = false;
  int endStatus_ = 0;

  Screen last_;  // the screen as last presented, and the one a step began from
  CursorShape lastCursor_ = CursorShape::Hidden;
  std::uint64_t lastVersion_ = ~std::uint64_t{0};
  bool haveScreen_ = false;
  Screen stepFrom_;
  CursorShape stepFromCursor_ = CursorShape::Hidden;
  bool stepChanged_ = false;

  std::deque<std::string> keys_;
  std::function<void(const ReplayState&)> watch_;
};

}  // namespace nova::replay
