#include "replay/recorder.h"

namespace nova::replay {

namespace {
// Steps gathered before they are written out even without a blocking wait.
constexpr std::size_t flushBytes = 4096;
// Steps without keys go out before a key wait at most this often: each write costs the game a
// system call, and the title's marquee waits eight times a second. Keys and ends go at once.
constexpr std::int64_t batchMicros = 1000000;
// Nor in the first half second, while the game draws its first screens, which the first write
// (and the file's emptying) must not hold up.
constexpr std::int64_t quietStartMicros = 500000;

Header startingAt(Header header, std::int64_t clockStart) {
  header.clockStart = clockStart;
  return header;
}
}  // namespace

Recorder::Recorder(const Header& header, RecordingOutput output, Clock& stamps)
    : stamps_(stamps),
      start_(stamps.monotonicMicros()),
      encoder_(startingAt(header, start_)),
      output_(std::move(output)) {}

void Recorder::wait(const WaitResult& result, const std::deque<std::string>& keys, std::size_t from) {
  preparedSlot_ = -1;
  if (finished_) return;
  const std::int64_t millis = (stamps_.monotonicMicros() - start_) / 1000;
  encoder_.wait(millis, result.endRequested, result.exitStatus, keys, from);
  if (eager_ || result.endRequested || encoder_.bytes().size() >= flushBytes) {
    flush();
  } else if (from < keys.size()) {
    keysUnwritten_ = true;  // written before the next blocking wait, after the echo
  }
}

void Recorder::flushBeforeWait() {
  if (!keysUnwritten_ && !eager_) {
    const std::int64_t now = stamps_.monotonicMicros();
    if (now - start_ < quietStartMicros || now - lastFlush_ < batchMicros) return;
  }
  flush();
}

void Recorder::finish(int status) {
  preparedSlot_ = -1;
  if (finished_) return;
  encoder_.end(status);
  flush();
  finished_ = true;
}

void Recorder::flush() {
  std::string& bytes = encoder_.bytes();
  keysUnwritten_ = false;
  if (bytes.empty()) return;
  // What is prepared holds these bytes, which are about to be written.
  preparedSlot_ = -1;
  lastFlush_ = stamps_.monotonicMicros();
  if (stopped_.empty()) {
    if (written_ + bytes.size() > maxRecordingBytes) {
      stopped_ = "the recording reached the " + std::to_string(maxRecordingBytes >> 20) +
                 " MiB a recording may be, and stopped there";
    } else if (!output_(bytes)) {
      stopped_ = "the recording could not be written on";
    } else {
      written_ += bytes.size();
    }
  }
  bytes.clear();
}

void Recorder::prepareEnding() {
  if (finished_ || !stopped_.empty()) return;
  const std::string& pending = encoder_.bytes();
  if (written_ + pending.size() + Encoder::endingStepsBytes > maxRecordingBytes) return;
  const int next = preparedSlot_ == 0 ? 1 : 0;
  Prepared& slot = prepared_[static_cast<std::size_t>(next)];
  slot.bytes.assign(pending);
  slot.millis = encoder_.millisAfterLastWait((stamps_.monotonicMicros() - start_) / 1000);
  preparedSlot_ = next;
}

bool Recorder::endingFor(int status, Ending& ending) const noexcept {
  const int slot = preparedSlot_;
  if (slot < 0) return false;
  const Prepared& prepared = prepared_[static_cast<std::size_t>(slot)];
  ending.bytes = prepared.bytes.data();
  ending.length = prepared.bytes.size();
  ending.tailLength = Encoder::endingSteps(prepared.millis, status, ending.tail.data());
  return true;
}

std::int32_t RecordingClock::hundredthsOfDay() {
  const std::int32_t hundredths = clock_.hundredthsOfDay();
  recorder_.timeOfDay(hundredths);
  return hundredths;
}

std::int64_t RecordingClock::monotonicMicros() {
  const std::int64_t micros = clock_.monotonicMicros();
  recorder_.monotonic(micros);
  return micros;
}

RecordingTerminal::RecordingTerminal(Terminal& terminal, Recorder& recorder, WindowSize windowSize,
                                     std::pair<int, int> startSize)
    : ForwardingTerminal(terminal),
      recorder_(recorder),
      windowSize_(std::move(windowSize)),
      size_(std::move(startSize)) {}

WaitResult RecordingTerminal::wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) {
  // Everything so far goes out before the game may sleep: that is when a signal finds it.
  if (timeoutMicros != 0) recorder_.flushBeforeWait();
  const std::size_t from = keys.size();
  const WaitResult result = ForwardingTerminal::wait(timeoutMicros, keys);
  recorder_.wait(result, keys, from);
  if (timeoutMicros != 0 && windowSize_) {
    if (const auto size = windowSize_(); size && *size != size_) {
      size_ = *size;
      recorder_.window(size->first, size->second);
    }
  }
  return result;
}

}  // namespace nova::replay
