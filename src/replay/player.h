// Replaying at the doors: a Clock and a Terminal that answer the game from a recording, step
// by step, and stop it where it asks for something the recording does not hold next. What the
// game draws goes to a view (the real terminal, a digest of the screens, an asciicast); how
// fast the answers come is a Pace's business: at once, or at the recorded times.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "console/devices.h"
#include "console/screen.h"
#include "replay/recording.h"

namespace nova::replay {

// Thrown out of a door to stop the game: the recording stops before the game's end, or the
// game asked for something else than the recording holds next (`message` names the step).
struct ReplayStop {
  enum class Why { RecordingEnds, Diverged } why;
  std::string message;
};

// When the answers are given. The default gives each at once.
class Pace {
 public:
  virtual ~Pace() = default;
  // Before the answer of a step recorded `micros` into the recording.
  virtual void until(std::int64_t micros) { (void)micros; }
  // The screen as last shown, for a pace that must show it again while it waits.
  virtual void shown(const Screen& screen, CursorShape cursor) {
    (void)screen;
    (void)cursor;
  }
  // The viewer has ended the replay: the game is to end at its next key wait.
  virtual bool ended() const { return false; }
  // The status that end comes with: 0, or what the viewer's terminal asked for (a signal).
  virtual int endStatus() const { return 0; }
};

// The steps of a recording, handed out in order.
class Player {
 public:
  // `bytes` is a whole recording (loadRecording has read and checked it); it must outlive this.
  explicit Player(std::string_view bytes);

  const Header& header() const { return reader_.header(); }
  void setPace(Pace& pace) { pace_ = &pace; }
  Pace& pace() { return *pace_; }

  // The next step, which must be of kind `asked`; throws ReplayStop otherwise. Window steps
  // are passed over: the game never asks for them.
  Step take(StepKind asked);
  // The game has ended with `status`: throws ReplayStop unless the recording ends there too.
  void finish(int status);

  // Where the replay stands on the recording's timeline, in microseconds.
  std::int64_t nowMicros() const { return now_; }
  // The step last handed out, counted from 1.
  std::uint64_t stepNumber() const { return reader_.stepNumber(); }
  // Every step has been handed out, and the recording holds no end: it was cut short.
  bool cutShortHere() const { return reader_.atEnd() && !reader_.ended(); }

 private:
  std::optional<Step> nextAsked();

  Reader reader_;
  Pace defaultPace_;
  Pace* pace_ = &defaultPace_;
  std::int64_t now_ = 0;
};

class ReplayClock : public Clock {
 public:
  explicit ReplayClock(Player& player) : player_(player) {}
  std::int32_t hundredthsOfDay() override;
  // Not recorded, as they only bound a wait whose outcome is: the time to the next hundredth of
  // the recording's timeline, which is as good as any.
  std::int64_t microsToNextHundredth() override { return 10000 - player_.nowMicros() % 10000; }
  std::int64_t microsToHundredth(std::int32_t /*hundredth*/) override { return microsToNextHundredth(); }
  std::int64_t monotonicMicros() override;
  void sleepUntil(std::int64_t when) override;

 private:
  Player& player_;
};

// Keys and end requests from the recording; the screens, the bell and what the game waits
// for go to `view`.
class ReplayTerminal : public ForwardingTerminal {
 public:
  ReplayTerminal(Player& player, Terminal& view) : ForwardingTerminal(view), player_(player) {}

  void present(const Screen& screen, CursorShape cursor) override;
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;

 private:
  Player& player_;
};

// The recorded pace on a real terminal and clock: each answer waits for its time (divided by
// `speed`); meanwhile the viewer's keys are read: Esc or q end the replay, Space pauses it and
// goes on. Tones are moved onto the real timeline by realMicros.
class LivePace : public Pace {
 public:
  LivePace(Terminal& viewer, Clock& clock, double speed);

  void until(std::int64_t micros) override;
  void shown(const Screen& screen, CursorShape cursor) override {
    screen_ = &screen;
    cursor_ = cursor;
  }
  bool ended() const override { return ended_; }
  int endStatus() const override { return endStatus_; }
  // The real monotonic time at which the recording's `micros` is shown.
  std::int64_t realMicros(std::int64_t micros) const;
  double speed() const { return speed_; }

 private:
  // Waits up to `micros` for the viewer's keys and acts on them.
  void listen(std::int64_t micros);

  Terminal& viewer_;
  Clock& clock_;
  double speed_;
  std::int64_t start_;
  std::int64_t pausedFor_ = 0;
  bool paused_ = false;
  bool ended_ = false;
  int endStatus_ = 0;
  const Screen* screen_ = nullptr;
  CursorShape cursor_ = CursorShape::Hidden;
  std::deque<std::string> keys_;
};

// Tones of a replay, sounded at the real times of their recorded ones.
class LiveSpeaker : public Speaker {
 public:
  LiveSpeaker(Speaker& speaker, const LivePace& pace, std::int64_t clockStart)
      : speaker_(speaker), pace_(pace), clockStart_(clockStart) {}
  void play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) override;
  void stop() override { speaker_.stop(); }

 private:
  Speaker& speaker_;
  const LivePace& pace_;
  std::int64_t clockStart_;
};

// A view of the screens shown: how many there were, one digest of them all in order (their
// cells, colours, border and cursor), and the last one. Presents that change nothing are
// not counted. Every call goes on to `next` too.
class ScreenDigest : public ForwardingTerminal {
 public:
  explicit ScreenDigest(Terminal& next) : ForwardingTerminal(next) {}
  // With nothing behind it: the digest is the whole view.
  ScreenDigest() : ForwardingTerminal(nowhere()) {}

  void present(const Screen& screen, CursorShape cursor) override;

  std::uint64_t screens() const { return screens_; }
  std::string digest() const;  // 16 hex digits
  const Screen& last() const { return last_; }
  CursorShape lastCursor() const { return lastCursor_; }

 private:
  static Terminal& nowhere();

  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
  std::uint64_t screens_ = 0;
  Screen last_;
  CursorShape lastCursor_ = CursorShape::Hidden;
  std::uint64_t lastVersion_ = ~std::uint64_t{0};
  std::uint64_t lastFrame_ = 0;
};

}  // namespace nova::replay
