/*
 * Steers a replay by holding the game inside its own calls: the Player asks until() to let each
 * timed step go, and until() loops there, reading the viewer's keys, until the step is due. The
 * position follows from an anchor, a pair of replay time and real time, scaled by the speed.
 * Seeking and stepping let steps go unseen, and a seek backwards throws Rewind through the game,
 * upon which run() starts it again. Commands change state that until() acts on at its next turn.
 */
#include "replay/controls.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "console/fault.h"
#include "console/keys.h"

namespace nova::replay {

namespace {

// How long the replay waits for the viewer's keys at a time, so that it notices a key, the end
// of a pause and a resized window without delay.
constexpr std::int64_t listenMicros = 100000;

bool sameScreen(const Screen& a, CursorShape aCursor, const Screen& b, CursorShape bCursor) {
  if (aCursor != bCursor || a.border() != b.border()) return false;
  if (aCursor != CursorShape::Hidden && (a.cursorRow() != b.cursorRow() || a.cursorCol() != b.cursorCol()))
    return false;
  for (int row = 1; row <= Screen::rows; ++row) {
    if (!std::equal(a.rowCells(row), a.rowCells(row) + Screen::cols, b.rowCells(row))) return false;
  }
  return true;
}

}  // namespace

std::string timeText(std::int64_t micros) {
  // Negative times count as zero. 75250000 gives 752 tenths, which print as 1:15.2.
  const std::int64_t tenths = std::max<std::int64_t>(micros, 0) / 100000;
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
  return text.data();
}

std::string statusText(const ReplayState& state) {
  std::array<char, 16> speed{};
  std::snprintf(speed.data(), speed.size(), "%gx", state.speed);
  return timeText(state.position) + " / " + timeText(state.length) + "  " + speed.data() +
         (state.paused ? "  paused" : "");
}

// The recorded tones, at the viewer's times of their recorded ones; none while the replay runs
// ahead unseen.
class ControlledReplay::Tones : public Speaker {
 public:
  explicit Tones(ControlledReplay& replay) : replay_(replay) {}
  void play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) override {
    if (!replay_.showing()) return;
    // The start is converted twice, from the recording's clock to the replay's timeline and from
    // there to the viewer's clock. The duration only scales with the speed: 200 ms last 100 ms at
    // 2x.
    const std::int64_t at = replay_.player_->shownMicros(startMicros);
    replay_.speaker_.play(frequency, replay_.realMicros(at),
                          static_cast<std::int64_t>(static_cast<double>(durationMicros) / replay_.speed_));
  }
  void stop() override { replay_.speaker_.stop(); }

 private:
  ControlledReplay& replay_;
};

ControlledReplay::ControlledReplay(std::string_view bytes, Terminal& viewer, Clock& clock, Speaker& speaker,
                                   Options options)
    : bytes_(bytes),
      viewer_(viewer),
      clock_(clock),
      speaker_(speaker),
      idleLimit_(options.idleLimitMicros),
      length_(Player::length(bytes, options.idleLimitMicros)),
      anchorReal_(clock.monotonicMicros()),
      speed_(options.speed) {}

ControlledReplay::Outcome ControlledReplay::run(const Game& game) {
  Outcome outcome;
  for (;;) {
    // Each pass needs a fresh Player reading from the first step, and doors built on it. The mode
    // and target_ are left alone, so after a Rewind the new run seeks on to the same instant.
    Player& player = player_.emplace(bytes_, idleLimit_);
    player.setPace(*this);
    ReplayClock clock(player);
    ReplayTerminal terminal(player, viewer_);
    Tones tones(*this);
    answered_ = 0;
    rewind_ = false;
    lastVersion_ = ~std::uint64_t{0};  // a new console counts its versions afresh
    try {
      game(terminal, clock, tones);
      outcome.status = 0;
    } catch (const Rewind&) {
      continue;
    } catch (const ProgramExit& exit) {
      if (ended_) {
        outcome.viewerEnded = true;
        outcome.viewerStatus = endStatus_;
      } else {
        outcome.status = exit.status;
        // A ReplayStop thrown inside this handler would not reach the one below, so it is caught
        // here; the outcome then holds both a status and a stop.
        try {
          player.finish(exit.status);
        } catch (const ReplayStop& stop) {
          outcome.stop = stop;
        }
      }
    } catch (const ReplayStop& stop) {
      outcome.stop = stop;
    }
    // Sought past the end: the screen the game ended on.
    if (!showing()) {
      arrive(mode_ == Mode::Seeking ? target_ : std::max(answered_, anchorPos_));
      showLast();
    }
    break;
  }
  return outcome;
}

// ---- The pace ----------------------------------------------------------------------------

std::int64_t ControlledReplay::realMicros(std::int64_t micros) const {
  // With the anchor at 10 s and a speed of 2, position 14 s falls 2 s after anchorReal_.
  return anchorReal_ + static_cast<std::int64_t>(static_cast<double>(micros - anchorPos_) / speed_);
}

std::int64_t ControlledReplay::livePosition() const {
  std::int64_t position = anchorPos_;
  if (!paused_)
    position +=
        static_cast<std::int64_t>(static_cast<double>(clock_.monotonicMicros() - anchorReal_) * speed_);
  return std::clamp<std::int64_t>(position, 0, length_);
}

// Returns when the step at `micros` may be answered. The end is tested first, so it wins over a
// pending rewind. While seeking, steps up to target_ pass at once; the first one beyond it calls
// arrive(), and the loop goes on live, waiting out the rest from there. The time left is worked
// out afresh at each turn, so a pause or a new speed from listen() takes effect at once.
void ControlledReplay::until(std::int64_t micros) {
  for (;;) {
    if (ended_) break;
    if (rewind_) throw Rewind{};
    if (mode_ == Mode::Seeking) {
      if (micros <= target_) break;
      arrive(target_);
    }
    if (mode_ == Mode::Stepping) {
      // On to the first instant after the one the new screen came at, as a seek there goes.
      if (!stepChanged_ || micros <= answered_) break;
      arrive(std::max(answered_, anchorPos_));
    }
    const std::int64_t left = realMicros(micros) - clock_.monotonicMicros();
    if (!paused_ && left <= 0) break;
    listen(paused_ ? listenMicros : std::min(left, listenMicros));
  }
  answered_ = std::max(answered_, micros);
}

void ControlledReplay::shown(const Screen& screen, CursorShape cursor) {
  if (haveScreen_ && screen.version() == lastVersion_ && cursor == lastCursor_) return;
  lastVersion_ = screen.version();
  last_ = screen;
  lastCursor_ = cursor;
  haveScreen_ = true;
  if (mode_ == Mode::Stepping && !stepChanged_)
    stepChanged_ = !sameScreen(last_, lastCursor_, stepFrom_, stepFromCursor_);
}

void ControlledReplay::listen(std::int64_t micros) {
  changed();
  showLast();
  const WaitResult result = viewer_.wait(micros, keys_);
  if (result.endRequested) end(result.exitStatus);
  while (!keys_.empty()) {
    const std::string key = std::move(keys_.front());
    keys_.pop_front();
    press(key);
  }
}

void ControlledReplay::arrive(std::int64_t position) {
  mode_ = Mode::Live;
  anchorPos_ = position;
  anchorReal_ = clock_.monotonicMicros();
  changed();
}

void ControlledReplay::showLast() {
  if (haveScreen_) viewer_.present(last_, lastCursor_);
}

void ControlledReplay::changed() const {
  if (watch_) watch_(state());
}

// ---- The viewer's commands -----------------------------------------------------------------

ReplayState ControlledReplay::state() const {
  ReplayState state;
  state.position = mode_ == Mode::Seeking ? target_ : mode_ == Mode::Stepping ? anchorPos_ : livePosition();
  state.length = length_;
  state.speed = speed_;
  state.paused = paused_;
  return state;
}

bool ControlledReplay::press(std::string_view key) {
  if (key == " ") {
    togglePause();
  } else if (key == keys::extended(keys::scan::right)) {
    seekBy(seekStepMicros);
  } else if (key == keys::extended(keys::scan::left)) {
    seekBy(-seekStepMicros);
  } else if (key == ".") {
    stepScreen();
  } else if (key == "+") {
    faster();
  } else if (key == "-") {
    slower();
  } else if (keys::isEscape(key) || key == "q" || key == "Q") {
    end();
  } else {
    return false;
  }
  return true;
}

void ControlledReplay::togglePause() {
  if (paused_) {
    paused_ = false;
    // anchorPos_ has held the position since the pause, so only the real time is renewed;
    // otherwise the replay would jump ahead by the length of the pause.
    anchorReal_ = clock_.monotonicMicros();
    changed();
  } else {
    pause();
  }
}

void ControlledReplay::pause() {
  if (paused_) return;
  if (mode_ == Mode::Live) anchorPos_ = livePosition();
  paused_ = true;
  changed();
}

void ControlledReplay::seekTo(std::int64_t micros) {
  target_ = std::clamp<std::int64_t>(micros, 0, length_);
  // The game has answered steps after the instant: it runs again from the start.
  if (target_ < answered_) rewind_ = true;
  mode_ = Mode::Seeking;
  changed();
}

void ControlledReplay::seekBy(std::int64_t micros) { seekTo(state().position + micros); }

void ControlledReplay::stepScreen() {
  // Only the mode changes here: until() then lets steps go until shown() meets a screen unlike
  // stepFrom_.
  if (!paused_ || mode_ != Mode::Live) return;
  mode_ = Mode::Stepping;
  stepFrom_ = last_;
  stepFromCursor_ = lastCursor_;
  stepChanged_ = false;
}

void ControlledReplay::faster() {
  // The position so far is fixed at the old speed first; otherwise 10 s played at 1x would turn
  // into 20 s on going to 2x.
  if (mode_ == Mode::Live && !paused_) {
    anchorPos_ = livePosition();
    anchorReal_ = clock_.monotonicMicros();
  }
  // Doubling stops at fastest, so 10 becomes 16, but a starting speed of 32 stays as it is rather
  // than being lowered.
  speed_ = std::min(speed_ * 2, std::max(speed_, fastest));
  changed();
}

void ControlledReplay::slower() {
  if (mode_ == Mode::Live && !paused_) {
    anchorPos_ = livePosition();
    anchorReal_ = clock_.monotonicMicros();
  }
  speed_ = std::max(speed_ / 2, std::min(speed_, slowest));
  changed();
}

// Sets flags only: until() then stops holding the game, and ReplayTerminal::wait hands it the end
// request.
void ControlledReplay::end(int status) {
  ended_ = true;
  endStatus_ = status;
}

void ControlledReplay::stopped(std::int64_t fromMicros, std::int64_t toMicros) {
  // Moving the anchor by the time lost keeps the position where it was. While paused the position
  // does not depend on anchorReal_, so nothing needs moving.
  if (mode_ == Mode::Live && !paused_ && toMicros > fromMicros) anchorReal_ += toMicros - fromMicros;
}

}  // namespace nova::replay
