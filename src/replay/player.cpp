/*
 * Feeds a game the answers held in a recording, in place of real clocks and keys. A clock reading
 * or a wait goes through Player::take, which fetches the next step, checks that it is of the kind
 * asked for, lets the pace hold timed steps until they are due, and returns the recorded answer.
 * The game must therefore ask in the recorded order, and a departure throws ReplayStop. Apart from
 * this, ScreenDigest folds the screens presented into one hash, by which runs can be compared.
 */
#include "replay/player.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/keys.h"

namespace nova::replay {

namespace {

Reader openWhole(std::string_view bytes) {
  std::string problem;
  auto reader = Reader::open(bytes, problem);
  if (!reader) throw ReplayStop{ReplayStop::Why::Diverged, problem};
  return *reader;
}

// The end of the line that tells where a replay leaves its recording: what the recording
// holds at that step instead.
std::string holding(StepKind recorded) {
  return recorded == StepKind::End ? std::string(" while the recording holds the game's end")
                                   : " while the recording holds " + std::string(describe(recorded));
}

}  // namespace

// ---- Player ----------------------------------------------------------------------------

std::int64_t Timeline::step(std::int64_t micros) {
  // Gaps longer than the limit are shortened to it, and cut_ keeps the sum removed. With a limit
  // of 2 s, steps at 1, 10 and 11 s come out at 1, 3 and 4 s: the second adds 7 s to cut_, which
  // the third loses too.
  std::int64_t at = micros - cut_;
  if (limit_ > 0 && at - now_ > limit_) {
    cut_ += at - now_ - limit_;
    at = now_ + limit_;
  }
  now_ = std::max(now_, at);
  return at;
}

Player::Player(std::string_view bytes, std::int64_t idleLimitMicros)
    : reader_(openWhole(bytes)), timeline_(idleLimitMicros) {}

// Runs the timed steps through a Timeline just as take() does, so the length agrees with the
// positions reached in a replay under the same limit.
std::int64_t Player::length(std::string_view bytes, std::int64_t idleLimitMicros) {
  Reader reader = openWhole(bytes);
  Timeline timeline(idleLimitMicros);
  while (auto step = reader.next()) {
    if (step->kind == StepKind::Wait) timeline.step(step->atMillis * 1000);
    if (step->kind == StepKind::Monotonic) timeline.step(step->value - reader.header().clockStart);
  }
  return timeline.now();
}

Summary summarize(std::string_view bytes) {
  Reader reader = openWhole(bytes);
  Summary summary;
  summary.header = reader.header();
  while (auto step = reader.next()) {
    if (step->kind == StepKind::End) summary.endStatus = static_cast<int>(step->value);
  }
  summary.steps = reader.stepNumber();
  summary.lengthMicros = Player::length(bytes);
  return summary;
}

std::optional<Step> Player::nextAsked() {
  for (;;) {
    auto step = reader_.next();
    if (!step || step->kind != StepKind::Window) return step;
  }
}

// The kind is checked before the pace is asked to wait, so a game that diverges stops without
// delay. The step goes back with its recorded values: the idle limit changes when an answer comes,
// not what it says.
Step Player::take(StepKind asked) {
  auto step = nextAsked();
  if (!step) {
    throw ReplayStop{
        ReplayStop::Why::RecordingEnds,
        "the recording stops after step " + std::to_string(reader_.stepNumber()) + ", before the game's end"};
  }
  if (step->kind != asked) {
    const std::string message = "step " + std::to_string(reader_.stepNumber()) + ": the game asked for " +
                                std::string(describe(asked)) + holding(step->kind);
    throw ReplayStop{ReplayStop::Why::Diverged, message};
  }
  if (step->kind == StepKind::Wait) pace_->until(timeline_.step(step->atMillis * 1000));
  if (step->kind == StepKind::Monotonic) pace_->until(timeline_.step(step->value - header().clockStart));
  return *step;
}

void Player::finish(int status) {
  const auto step = nextAsked();
  if (!step) return;  // cut short at the very end, before its last step could be written
  const std::string ended = "step " + std::to_string(reader_.stepNumber()) + ": the game ended with status " +
                            std::to_string(status);
  if (step->kind != StepKind::End) throw ReplayStop{ReplayStop::Why::Diverged, ended + holding(step->kind)};
  if (step->value != status)
    throw ReplayStop{ReplayStop::Why::Diverged,
                     ended + " while the recording holds status " + std::to_string(step->value)};
}

// ---- The doors -------------------------------------------------------------------------

std::int32_t ReplayClock::hundredthsOfDay() {
  return static_cast<std::int32_t>(player_.take(StepKind::TimeOfDay).value);
}

std::int64_t ReplayClock::monotonicMicros() { return player_.take(StepKind::Monotonic).value; }

// Takes no step from the recording: the deadline, given on the recorded clock, is turned into the
// replay's time and left to the pace.
void ReplayClock::sleepUntil(std::int64_t when) { player_.pace().until(player_.shownMicros(when)); }

void ReplayTerminal::present(const Screen& screen, CursorShape cursor) {
  if (player_.pace().showing()) ForwardingTerminal::present(screen, cursor);
  // Told of screens that were not forwarded as well, so that a seek has one to show when it
  // arrives.
  player_.pace().shown(screen, cursor);
}

WaitResult ReplayTerminal::wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) {
  const Pace& pace = player_.pace();
  // Past the end of a recording cut short, a look for keys finds none: a wait that brought
  // keys is always written out at once, so the game saw none after the last step either. The
  // game then goes on to the screen it showed last, and stops at its next wait or reading.
  if (timeoutMicros == 0 && player_.cutShortHere()) return {};
  if (!pace.ended()) {
    Step step = player_.take(StepKind::Wait);
    // Tested again because the viewer may end the replay while take() is held by the pace; the
    // recorded keys are then dropped and the end request is returned.
    if (!pace.ended()) {
      keys.insert(keys.end(), std::make_move_iterator(step.keys.begin()),
                  std::make_move_iterator(step.keys.end()));
      return {step.endRequested, step.exitStatus};
    }
  }
  return {true, pace.endStatus()};
}

// ---- Digest of the screens -------------------------------------------------------------

namespace {
constexpr std::uint64_t fnvPrime = 0x100000001b3ULL;
void mix(std::uint64_t& hash, std::uint64_t byte) { hash = (hash ^ (byte & 0xff)) * fnvPrime; }
}  // namespace

Terminal& ScreenDigest::nowhere() {
  static NoTerminal none;
  return none;
}

void ScreenDigest::present(const Screen& screen, CursorShape cursor) {
  ForwardingTerminal::present(screen, cursor);
  // An unchanged version and cursor shape spare the hashing; the comparison with lastFrame_ below
  // catches a new version that looks the same.
  if (screen.version() == lastVersion_ && cursor == lastCursor_) return;
  lastVersion_ = screen.version();
  lastCursor_ = cursor;
  std::uint64_t frame = 0xcbf29ce484222325ULL;
  for (int row = 1; row <= Screen::rows; ++row) {
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell cell = screen.cell(row, col);
      mix(frame, cell.ch);
      mix(frame, cell.fg | (cell.bg << 4));
      mix(frame, cell.blink ? 1 : 0);
    }
  }
  mix(frame, static_cast<std::uint64_t>(screen.border()));
  mix(frame, static_cast<std::uint64_t>(cursor));
  // A hidden cursor's place is left out, so moving it unseen makes no new frame.
  if (cursor != CursorShape::Hidden) {
    mix(frame, static_cast<std::uint64_t>(screen.cursorRow()));
    mix(frame, static_cast<std::uint64_t>(screen.cursorCol()));
  }
  if (screens_ > 0 && frame == lastFrame_) return;  // shown again unchanged
  lastFrame_ = frame;
  last_ = screen;
  ++screens_;
  // The frame's eight bytes go in lowest first, each on top of the result so far, so the order of
  // the screens matters too.
  for (int shift = 0; shift < 64; shift += 8) mix(hash_, frame >> shift);
}

std::string ScreenDigest::digest() const {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(hash_));
  return text.data();
}

}  // namespace nova::replay
