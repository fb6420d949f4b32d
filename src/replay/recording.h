// The recording format: what the doors answered the game, in the order it asked, with a
// header of a few text lines. docs/recording-format.md describes it byte by byte. The encoder
// appends whole steps to a text of bytes; the reader takes them back one at a time and tells
// in one line what is wrong with a file that is not a recording, never reading past its end
// nor holding more than the file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nova::replay {

inline constexpr std::string_view formatName = "novacaduceus-recording";
// The version this game writes, and the oldest it still reads: version 2 added the one-byte
// quiet waits of 127 to 184 ms, the step of a marquee at a clock hundredth's grain.
inline constexpr int formatVersion = 2;
inline constexpr int oldestFormatVersion = 1;
// A recording is read whole before the game starts; nothing longer is taken.
inline constexpr std::size_t maxRecordingBytes = 64u << 20;
// The monotonic clock's readings, in microseconds, go no further.
inline constexpr std::int64_t maxMonotonic = std::int64_t{1} << 62;
// Nor a window's side, in cells.
inline constexpr int maxWindowSide = 65535;
// What one wait may hand over, and how long one key text may be.
inline constexpr std::size_t maxKeysPerWait = 8192;
inline constexpr std::size_t maxKeyLength = 4;

struct Header {
  int version = formatVersion;
  std::string game;  // the game's version
  int cols = 0;      // the window at the start; 0 when it was not a terminal
  int rows = 0;
  std::int64_t clockStart = 0;  // the monotonic clock, in microseconds, when the recording began
  long long started = 0;        // the Unix time it began at; 0: not told
};

enum class StepKind {
  TimeOfDay,  // Clock::hundredthsOfDay
  Monotonic,  // Clock::monotonicMicros
  Wait,       // Terminal::wait: the keys that arrived, and an end request
  Window,     // the window's size changed (not asked for by the game)
  End,        // the game ended, with its exit status
};

struct Step {
  StepKind kind = StepKind::End;
  std::int64_t value = 0;         // TimeOfDay: hundredths; Monotonic: micros; End: status; Window: cols
  int rows = 0;                   // Window
  std::int64_t atMillis = 0;      // Wait: when it returned, on the recording's timeline
  bool endRequested = false;      // Wait
  int exitStatus = 0;             // Wait, when endRequested
  std::vector<std::string> keys;  // Wait
};

// "a clock reading", "a key wait", ...: how a message names a kind of step.
std::string_view describe(StepKind kind);

// Builds a recording: the header once, then steps as they happen. Each call appends one whole
// step to bytes(); the caller takes the bytes away as it writes them out.
class Encoder {
 public:
  explicit Encoder(const Header& header);

  void timeOfDay(std::int32_t hundredths);
  void monotonic(std::int64_t micros);
  // `keys` from `from` on are the ones this wait appended.
  void wait(std::int64_t atMillis, bool endRequested, int exitStatus, const std::deque<std::string>& keys,
            std::size_t from);
  void window(int cols, int rows);
  void end(int status);

  // The two steps that end the recording of a game ended at a key wait: the wait that brought
  // the end request, `millis` after the previous wait, and the end, both with `status`. Into
  // `out`, without allocating, so that a signal handler can make them; returns their length.
  static constexpr std::size_t endingStepsBytes = 32;
  static std::size_t endingSteps(std::int64_t millis, int status, char* out) noexcept;
  // What wait() would count as `millis` for a wait that returns `atMillis` into the recording.
  std::int64_t millisAfterLastWait(std::int64_t atMillis) const {
    return atMillis > lastWaitMillis_ ? atMillis - lastWaitMillis_ : 0;
  }

  std::string& bytes() { return bytes_; }
  std::uint64_t steps() const { return steps_; }

 private:
  std::string bytes_;
  std::uint64_t steps_ = 0;
  std::int32_t lastTimeOfDay_ = 0;
  std::int64_t lastMonotonic_;
  std::int64_t lastWaitMillis_ = 0;
};

// Reads a recording from its bytes, which must outlive it.
class Reader {
 public:
  // Nothing, and problem() says why, when the header is not one this game reads.
  static std::optional<Reader> open(std::string_view bytes, std::string& problem);

  const Header& header() const { return header_; }
  // The next step, or nothing at the end of the file or at a malformed step (problem() then
  // says what is wrong, naming the step). Steps are numbered from 1.
  std::optional<Step> next();
  const std::string& problem() const { return problem_; }
  std::uint64_t stepNumber() const { return steps_; }
  bool ended() const { return endSeen_; }
  // No step is left to read.
  bool atEnd() const { return at_ >= bytes_.size(); }

 private:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool fail(const std::string& what);
  std::optional<std::uint64_t> varint(const char* what);
  std::optional<std::int64_t> signedVarint(const char* what);
  // Moves the time of the key waits on by `millis`; false, with the problem noted, when that
  // goes past the longest recording.
  bool advanceWaits(std::uint64_t millis);
  std::optional<Step> waitStep(Step step, bool withEnd);
  std::optional<Step> timeOfDayStep(unsigned code);
  std::optional<Step> quietWaitStep(unsigned code);

  std::string_view bytes_;
  std::size_t at_ = 0;
  Header header_;
  std::string problem_;
  std::uint64_t steps_ = 0;
  bool endSeen_ = false;
  std::int32_t lastTimeOfDay_ = 0;
  std::int64_t lastMonotonic_ = 0;
  std::int64_t lastWaitMillis_ = 0;
};

// Reads every step of `bytes`: empty when it is a whole recording, else the reader's problem.
std::string validate(std::string_view bytes);

// Whether `firstBytes` begin as a recording does, of any version: a file the game may record
// over.
bool looksLikeRecording(std::string_view firstBytes);

}  // namespace nova::replay
