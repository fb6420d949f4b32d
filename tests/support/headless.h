// A headless console for tests: a virtual clock that moves only when the game waits,
// scripted keys, a speaker that records its tones, and the captured screen.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/devices.h"

namespace nova::test {

// Time of day and a monotonic timeline, both in microseconds; advanced by waits.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(std::int64_t startMicrosOfDay = 12LL * 3600 * 1000000) : dayStart_(startMicrosOfDay) {}
  std::int32_t hundredthsOfDay() override;
  std::int64_t microsToNextHundredth() override;
  std::int64_t microsToHundredth(std::int32_t hundredth) override;
  std::int64_t monotonicMicros() override { return now_; }
  void sleepUntil(std::int64_t when) override { if (when > now_) now_ = when; }

  void advance(std::int64_t micros) { now_ += micros; }
  // The time of day set forward (or, negative, back) by `micros`, as a wall clock set to
  // another time; the monotonic timeline goes on unchanged.
  void setTimeOfDayBy(std::int64_t micros);
  std::int64_t now() const { return now_; }
  // Seconds since the clock was made.
  double elapsedSeconds() const { return static_cast<double>(now_) / 1e6; }

 private:
  std::int64_t dayStart_;
  std::int64_t now_ = 0;
};

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(VirtualClock& clock) : clock_(clock) {}

  void present(const Screen& screen, CursorShape cursor) override;
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;
  void bell() override { ++bells_; }
  void expect(KeyWait what) override { expected_ = what; }

  // Keys that are waiting from now on (type-ahead), in order.
  void type(const std::vector<std::string>& keys);
  // Keys that arrive once `seconds` of virtual time have passed since the clock was made.
  void typeAt(double seconds, const std::vector<std::string>& keys);
  // Keys that arrive the first time a presented screen satisfies `ready`.
  void typeWhen(std::function<bool(const Screen&)> ready, const std::vector<std::string>& keys);
  // Keys that arrive at the first wait, once the screen as then shown is copied to `shown`.
  void typeOnceShown(Screen& shown, const std::vector<std::string>& keys);
  // Shorthand: when `text` is shown anywhere on the screen.
  void typeWhenShown(const std::string& text, const std::vector<std::string>& keys);
  // Calls `watch` at every present that shows something new (a changed screen or cursor
  // shape), before any typeWhen trigger looks at it: for tests that record what was shown.
  void onPresent(std::function<void(const Screen&, CursorShape)> watch);

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  // How often the game has waited, looked or slept (each a wake-up of a real process).
  int waits() const { return waits_; }
  // How often a wait found no key and slept: a wake-up of a real process each.
  int sleeps() const { return sleeps_; }
  CursorShape lastCursor() const { return lastCursor_; }
  // What the game said it waits for at each wait that slept, in order, a repeat left out.
  const std::vector<KeyWait>& waitedFor() const { return waitedFor_; }
  // Virtual seconds after which wait() gives up and ends the program (a stuck test).
  void setDeadline(double seconds) { deadline_ = static_cast<std::int64_t>(seconds * 1e6); }

 private:
  struct Timed {
    std::int64_t at;
    std::vector<std::string> keys;
  };
  // Fires when `ready` holds, or, without it, when `text` is shown.
  struct Triggered {
    std::function<bool(const Screen&)> ready;
    std::string text;
    std::vector<std::string> keys;
  };
  void deliverDue(std::deque<std::string>& keys);
  const std::string& shownTextOf(const Screen& screen);

  VirtualClock& clock_;
  std::deque<std::string> arrived_;
  std::vector<Timed> timed_;
  std::vector<Triggered> triggered_;
  std::string shownText_;  // the screen's rows as text, made once a present for text triggers
  std::vector<std::function<void(const Screen&, CursorShape)>> watchers_;
  int bells_ = 0;
  int presents_ = 0;
  int waits_ = 0;
  int sleeps_ = 0;
  CursorShape lastCursor_ = CursorShape::Hidden;
  KeyWait expected_ = KeyWait::Nothing;
  std::vector<KeyWait> waitedFor_;
  std::uint64_t checkedVersion_ = ~std::uint64_t{0};
  CursorShape checkedCursor_ = CursorShape::Hidden;
  std::int64_t deadline_ = 3600LL * 1000000;
};

struct PlayedTone {
  int frequency;
  std::int64_t start;
  std::int64_t duration;
};

class RecordingSpeaker : public Speaker {
 public:
  void play(int frequency, std::int64_t start, std::int64_t duration) override {
    tones.push_back({frequency, start, duration});
  }
  void stop() override { ++stops; }
  std::vector<PlayedTone> tones;
  int stops = 0;
};

// Everything wired together around one Console.
struct Headless {
  explicit Headless(std::int64_t startMicrosOfDay = 12LL * 3600 * 1000000)
      : clock(startMicrosOfDay), terminal(clock), console(terminal, clock, speaker) {}
  // Runs `body` until the program ends; returns the exit status (-1 if body returned).
  int runToExit(const std::function<void()>& body);
  int clicks() const { return static_cast<int>(speaker.tones.size()) / 3; }

  VirtualClock clock;
  HeadlessTerminal terminal;
  RecordingSpeaker speaker;
  Console console;
};

// Key texts for scripts.
std::string extendedKey(unsigned char scanCode);
// Each character of `text` as one key.
std::vector<std::string> keysOf(const std::string& text);
// `text` typed, then Enter.
std::vector<std::string> entry(const std::string& text);

}  // namespace nova::test
