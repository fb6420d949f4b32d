// The only doors from the console to the world. The real ones live in src/platform/,
// the headless ones used by the tests in tests/support/, the ones that record and replay in
// src/replay/.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace nova {

class Screen;

enum class CursorShape { Hidden, Overwrite, Insert };

// What the game waits for from the player, from where one of its waits or key loops begins
// until the next one begins.
enum class KeyWait {
  Nothing,  // a pause: keys typed meanwhile wait for the next poll
  AnyKey,   // any key goes on
  Space,    // Space goes on (Esc too); other keys leave the screen standing
  Choice,   // only the keys the screen names do something (the title, its question, the menu)
  Entry,    // a typed entry, ended by Enter
};

// What Terminal::wait reports besides the keys it appended.
struct WaitResult {
  bool endRequested = false;  // the terminal went away or a terminating signal came
  int exitStatus = 0;         // the status to end with when endRequested
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Console::idle, before it blocks: show the model, sending only what changed.
  virtual void present(const Screen& screen, CursorShape cursor) = 0;
  // Console::idle and Console::pollKey: append the key texts that have arrived to `keys`,
  // in order, waiting up to `timeoutMicros` (0: just look) for the first one. With
  // `noDeadline` the wait has no end but a key, a window event or a signal: the process is not
  // woken for nothing while the game waits for a key.
  virtual WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) = 0;
  static constexpr std::int64_t noDeadline = -1;
  // The line editor's beep.
  virtual void bell() = 0;
  // Console::expect, where the game's waits and key loops begin (and only when it changes):
  // what the game waits for from now on. Keys reach the game whatever it says; a terminal
  // that offers more than keys (the page's tap on the screen) decides by it what that does.
  // It is not a wait: a recording keeps nothing of it.
  virtual void expect(KeyWait what) = 0;
};

// A terminal passed through: every call goes on to `next`. The doors that wrap another
// terminal (recording it, replaying into it, watching its keys) derive from it and override
// only what they change.
class ForwardingTerminal : public Terminal {
 public:
  explicit ForwardingTerminal(Terminal& next) : next_(next) {}

  void present(const Screen& screen, CursorShape cursor) override { next_.present(screen, cursor); }
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override {
    return next_.wait(timeoutMicros, keys);
  }
  void bell() override { next_.bell(); }
  void expect(KeyWait what) override { next_.expect(what); }

 private:
  Terminal& next_;
};

// A terminal that shows nothing and brings no keys: the end of a chain of views.
class NoTerminal : public Terminal {
 public:
  void present(const Screen& /*screen*/, CursorShape /*cursor*/) override {}
  WaitResult wait(std::int64_t /*timeoutMicros*/, std::deque<std::string>& /*keys*/) override { return {}; }
  void bell() override {}
  void expect(KeyWait /*what*/) override {}
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Console::clock: hundredths of a second since local midnight, 0 to 8639999.
  virtual std::int32_t hundredthsOfDay() = 0;
  // Console::idle: microseconds until hundredthsOfDay() next changes.
  virtual std::int64_t microsToNextHundredth() = 0;
  // Console::idle, for a wait on the clock: microseconds until hundredthsOfDay() first reads
  // `hundredth`, going on round the day (microsUntilHundredth of the time of day); 0 while it
  // reads it.
  virtual std::int64_t microsToHundredth(std::int32_t hundredth) = 0;
  // Console::tone: a monotonic timeline in microseconds for tone timing.
  virtual std::int64_t monotonicMicros() = 0;
  // Console::tone: sleep until the monotonic timeline reaches `when`.
  virtual void sleepUntil(std::int64_t when) = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Console::tone: a tone of `frequency` Hz (0: silence) sounding from `startMicros` on the
  // clock's monotonic timeline for `durationMicros`. Successive tones never overlap.
  virtual void play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) = 0;
  // Console::tone with duration 0, Console::end and the error procedure: silence at once.
  virtual void stop() = 0;
};

}  // namespace nova
