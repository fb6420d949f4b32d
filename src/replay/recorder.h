// Recording at the doors: a Clock and a Terminal that pass every call through to the real
// ones and store what they answered, in order, as the game goes. Nothing the game draws is
// stored; the game is a function of these answers, so they are all a replay needs.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/devices.h"
#include "replay/recording.h"

namespace nova::replay {

// Where the recording's bytes go as it grows: true when all of them were written. After the
// first false nothing more is handed over.
using RecordingOutput = std::function<bool(std::string_view bytes)>;

// The steps of one recording, written out before the game next blocks after a wait that brought
// keys (after the screen that answers them is presented, so the write never holds up a key's
// echo), at once after a wait that brought an end, at the end, and otherwise before waits that
// may block, a second apart at most. So a game cut short by a signal leaves the whole
// recording, and one killed outright whole steps up to a moment before, every key included
// when it was killed while it waited.
class Recorder {
 public:
  // `stamps` is the real clock whose monotonic timeline times the waits; it is not recorded.
  Recorder(const Header& header, RecordingOutput output, Clock& stamps);
  ~Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  Recorder(Recorder&&) = delete;
  Recorder& operator=(Recorder&&) = delete;

  void timeOfDay(std::int32_t hundredths) {
    preparedSlot_ = -1;
    encoder_.timeOfDay(hundredths);
    if (eager_) flush();
  }
  void monotonic(std::int64_t micros) {
    preparedSlot_ = -1;
    encoder_.monotonic(micros);
    if (eager_) flush();
  }
  void wait(const WaitResult& result, const std::deque<std::string>& keys, std::size_t from);
  void window(int cols, int rows) {
    preparedSlot_ = -1;
    encoder_.window(cols, rows);
  }
  // The game ended with `status`: the last step, written out at once. Nothing after it.
  void finish(int status);
  void flush();
  // Before a wait or a sleep that may block: flush() when a key is still to be written, else at
  // most once a second and not in the first half second.
  void flushBeforeWait();
  // Every step written out as it is taken, for a run that may crash at any moment (a fuzz
  // target's); otherwise steps go out in the batches above.
  void writeEachStep() { eager_ = true; }

  // Before the game writes to the terminal, where it may block for good (a terminal that
  // stopped reading): the end of the recording for a game ended there, kept ready for a
  // signal handler that ends the process itself. Any step recorded afterwards drops it.
  void prepareEnding();
  // That end, from the handler, for the exit status the process ends with: the steps not
  // written yet, then `tail` (a key wait that brought the end request, and the end).
  // Async-signal-safe; false when nothing is prepared.
  struct Ending {
    const char* bytes = nullptr;
    std::size_t length = 0;
    std::array<char, Encoder::endingStepsBytes> tail{};
    std::size_t tailLength = 0;
  };
  bool endingFor(int status, Ending& ending) const noexcept;

  // Why the recording stopped before the game did (the output failed, or the recording
  // reached maxRecordingBytes); empty while it goes on.
  const std::string& stopped() const { return stopped_; }
  std::uint64_t steps() const { return encoder_.steps(); }
  std::uint64_t bytesWritten() const { return written_; }

 private:
  Clock& stamps_;
  std::int64_t start_;  // the monotonic clock at the start: the recording's timeline begins there
  Encoder encoder_;
  RecordingOutput output_;
  std::int64_t lastFlush_ = 0;
  std::uint64_t written_ = 0;
  std::string stopped_;
  bool finished_ = false;
  bool eager_ = false;
  bool keysUnwritten_ = false;  // a wait brought keys since the last write
  // The prepared end, in two slots: the handler reads the one named by preparedSlot_ (-1:
  // none), and the next is made in the other before the name changes.
  struct Prepared {
    std::string bytes;
    std::int64_t millis = 0;
  };
  std::array<Prepared, 2> prepared_;
  volatile std::sig_atomic_t preparedSlot_ = -1;
};

// The clock, recorded. microsToNextHundredth and microsToHundredth are not stored: they only
// set how long the next wait may take, and what that wait brings is stored itself.
class RecordingClock : public Clock {
 public:
  RecordingClock(Clock& clock, Recorder& recorder) : clock_(clock), recorder_(recorder) {}
  std::int32_t hundredthsOfDay() override;
  std::int64_t microsToNextHundredth() override { return clock_.microsToNextHundredth(); }
  std::int64_t microsToHundredth(std::int32_t hundredth) override {
    return clock_.microsToHundredth(hundredth);
  }
  std::int64_t monotonicMicros() override;
  void sleepUntil(std::int64_t when) override {
    recorder_.flushBeforeWait();
    clock_.sleepUntil(when);
  }

 private:
  Clock& clock_;
  Recorder& recorder_;
};

// The terminal, recorded: the keys each wait brought and an end request; and, where
// `windowSize` tells it, the window's size whenever it has changed after a wait.
class RecordingTerminal : public ForwardingTerminal {
 public:
  using WindowSize = std::function<std::optional<std::pair<int, int>>()>;  // columns, rows
  RecordingTerminal(Terminal& terminal, Recorder& recorder, WindowSize windowSize = {},
                    std::pair<int, int> startSize = {0, 0});

  void present(const Screen& screen, CursorShape cursor) override {
    recorder_.prepareEnding();
    ForwardingTerminal::present(screen, cursor);
  }
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;
  void bell() override {
    recorder_.prepareEnding();
    ForwardingTerminal::bell();
  }

 private:
  Recorder& recorder_;
  WindowSize windowSize_;
  std::pair<int, int> size_;
};

}  // namespace nova::replay
