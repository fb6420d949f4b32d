/*
 * Packs what the game was answered into a compact run of bytes and reads it back one step at a
 * time. Each step opens with a code byte, which may hold the whole step or be followed by varints
 * and key bytes. Clock readings and wait times are stored as changes from the previous one, so
 * steps can only be decoded in order from the start, and Encoder and Reader must move their
 * running values in the same way. Reader::open takes the header, next() picks the decoder by code
 * byte, and damage ends in fail(), which leaves a message and stops the reading.
 */
#include "replay/recording.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "replay/recording_header.h"

namespace nova::replay {

namespace {

// Step codes (docs/recording-format.md). The two commonest steps fit in one byte: a clock
// reading a little after the one before, and a wait that brought nothing.
constexpr unsigned timeOfDayShort = 0x00;  // 0x00-0x3f: the previous reading plus 0-63 hundredths
constexpr unsigned timeOfDayShortLast = 0x3f;
constexpr unsigned waitShort = 0x40;  // 0x40-0xbe: nothing arrived, 0-126 ms after the previous wait
constexpr unsigned waitShortLast = 0xbe;
constexpr unsigned waitLong = 0xbf;       // nothing arrived; varint milliseconds
constexpr unsigned timeOfDayLong = 0xc0;  // signed varint: change from the previous reading
constexpr unsigned monotonicCode = 0xc1;  // signed varint: change from the previous reading
constexpr unsigned waitKeys = 0xc2;       // varint ms, varint count (1 or more), the keys
constexpr unsigned waitEnd = 0xc3;        // varint ms, varint status, varint count, the keys
constexpr unsigned windowCode = 0xc4;     // varint columns, varint rows
constexpr unsigned endCode = 0xc5;        // varint status
constexpr unsigned waitMid = 0xc6;        // 0xc6-0xff (version 2 on): nothing arrived, 127-184 ms after
constexpr unsigned waitMidLast = 0xff;
// Works out at 127, so the mid codes begin where the short ones end, and 0xff stands for 127 + 57
// = 184 ms.
constexpr std::int64_t waitMidFrom = waitShortLast - waitShort + 1;

// 24 * 60 * 60 * 100: a valid reading lies between 0 and 8,639,999.
constexpr std::int32_t hundredthsPerDay = 8'640'000;
// The furthest the wait timeline may reach. Turned into microseconds it still fits a signed 64-bit
// number.
constexpr std::int64_t maxMillis = std::int64_t{1} << 50;

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xac 0x02.
// Zero still takes one byte.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Folds the sign into the lowest bit so that small changes either way stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. The shift is done unsigned, where losing the top bit is well defined.
void putSigned(std::string& out, std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  putVarint(out, (u << 1) ^ (v < 0 ? ~std::uint64_t{0} : 0));
}

// Stores only the keys from index `from` on, those this wait added to the queue. `from` must not
// exceed keys.size(), or the unsigned count would wrap.
void putKeys(std::string& out, const std::deque<std::string>& keys, std::size_t from) {
  putVarint(out, keys.size() - from);
  for (std::size_t i = from; i < keys.size(); ++i) {
    putVarint(out, keys[i].size());
    out += keys[i];
  }
}

}  // namespace

std::string_view describe(StepKind kind) {
  switch (kind) {
    case StepKind::TimeOfDay: return "a clock reading";
    case StepKind::Monotonic: return "a reading of the tone clock";
    case StepKind::Wait: return "a key wait";
    case StepKind::Window: return "a window size";
    case StepKind::End: return "the end of the game";
  }
  return "a step";
}

// ---- Encoder ---------------------------------------------------------------------------

Encoder::Encoder(const Header& header) : bytes_(headerText(header)), lastMonotonic_(header.clockStart) {}

// The change fits in the code byte when it is 0 to 63; anything else, a step backwards included,
// takes the long form. Past midnight, a reading of 5 after 8,639,990 is stored as the change
// -8,639,985.
void Encoder::timeOfDay(std::int32_t hundredths) {
  const std::int64_t change = std::int64_t{hundredths} - lastTimeOfDay_;
  if (change >= 0 && change <= timeOfDayShortLast - timeOfDayShort) {
    bytes_.push_back(static_cast<char>(timeOfDayShort + change));
  } else {
    bytes_.push_back(static_cast<char>(timeOfDayLong));
    putSigned(bytes_, change);
  }
  lastTimeOfDay_ = hundredths;
  ++steps_;
}

void Encoder::monotonic(std::int64_t micros) {
  bytes_.push_back(static_cast<char>(monotonicCode));
  // The first reading is stored against the header's clockStart, which the constructor put in
  // lastMonotonic_; Reader::open starts from the same value.
  putSigned(bytes_, micros - lastMonotonic_);
  lastMonotonic_ = micros;
  ++steps_;
}

void Encoder::wait(std::int64_t atMillis, bool endRequested, int exitStatus,
                   const std::deque<std::string>& keys, std::size_t from) {
  // The timeline never runs backwards, whatever the caller measured.
  const std::int64_t millis = atMillis > lastWaitMillis_ ? atMillis - lastWaitMillis_ : 0;
  // Moves by the stored change and not to atMillis: after a wait at 1000, one measured at 990 is
  // stored as 0 ms and the timeline stays at 1000, just as the reader will have it.
  lastWaitMillis_ += millis;
  // Tested before the keys, because an end request may come with keys or with none, and only this
  // code carries the exit status.
  if (endRequested) {
    bytes_.push_back(static_cast<char>(waitEnd));
    putVarint(bytes_, static_cast<std::uint64_t>(millis));
    putVarint(bytes_, static_cast<std::uint64_t>(exitStatus & 0xff));
    putKeys(bytes_, keys, from);
  } else if (from < keys.size()) {
    bytes_.push_back(static_cast<char>(waitKeys));
    putVarint(bytes_, static_cast<std::uint64_t>(millis));
    putKeys(bytes_, keys, from);
  } else if (millis <= waitShortLast - waitShort) {
    bytes_.push_back(static_cast<char>(waitShort + millis));
  } else if (millis <= waitMidFrom + (waitMidLast - waitMid)) {
    // For example, 150 ms gives 0xc6 + 23 = 0xdd, which quietWaitStep turns back into 127 + 23.
    bytes_.push_back(static_cast<char>(waitMid + (millis - waitMidFrom)));
  } else {
    bytes_.push_back(static_cast<char>(waitLong));
    putVarint(bytes_, static_cast<std::uint64_t>(millis));
  }
  ++steps_;
}

// The bytes that wait() with an end request and no keys, then end(), would append, written to a
// plain buffer because a signal handler calls for them and must not allocate. `millis` is already
// the change from the last wait. `out` needs room for 16 bytes at the longest: two codes, nine for
// the time, two for each status and one for the key count. With 5 ms and status 130 it gets c3 05
// 82 01 00 c5 82 01.
std::size_t Encoder::endingSteps(std::int64_t millis, int status, char* out) noexcept {
  std::size_t at = 0;
  const auto put = [out, &at](std::uint64_t v) {
    while (v >= 0x80) {
      out[at++] = static_cast<char>((v & 0x7f) | 0x80);
      v >>= 7;
    }
    out[at++] = static_cast<char>(v);
  };
  const auto code = static_cast<std::uint64_t>(status & 0xff);
  out[at++] = static_cast<char>(waitEnd);
  put(static_cast<std::uint64_t>(std::max<std::int64_t>(millis, 0)));
  put(code);
  put(0);  // no keys
  out[at++] = static_cast<char>(endCode);
  put(code);
  return at;
}

void Encoder::window(int cols, int rows) {
  bytes_.push_back(static_cast<char>(windowCode));
  putVarint(bytes_, static_cast<std::uint64_t>(cols));
  putVarint(bytes_, static_cast<std::uint64_t>(rows));
  ++steps_;
}

void Encoder::end(int status) {
  bytes_.push_back(static_cast<char>(endCode));
  // Kept to one byte's worth, so -1 is stored as 255; the reader refuses a status above that.
  putVarint(bytes_, static_cast<std::uint64_t>(status & 0xff));
  ++steps_;
}

// ---- Reader ----------------------------------------------------------------------------

std::optional<Reader> Reader::open(std::string_view bytes, std::string& problem) {
  Reader reader(bytes);
  const auto stepsStart = readHeader(bytes, reader.header_, problem);
  if (!stepsStart) return std::nullopt;
  reader.at_ = *stepsStart;
  // Changes of the tone clock count from here, as they do in the encoder.
  reader.lastMonotonic_ = reader.header_.clockStart;
  return reader;
}

// Returns false so that a check can fail and return in one statement. steps_ already counts the
// step being read, so the message names the damaged one.
bool Reader::fail(const std::string& what) {
  problem_ = "step " + std::to_string(steps_) + ": " + what;
  // Makes the next call of next() return nothing, so no step is decoded from the middle of a
  // damaged one.
  at_ = bytes_.size();
  return false;
}

std::optional<std::uint64_t> Reader::varint(const char* what) {
  std::uint64_t value = 0;
  // Nine bytes at most, 63 bits in all, so the value always fits a signed 64-bit number as well.
  for (int shift = 0; shift < 63; shift += 7) {
    if (at_ >= bytes_.size()) {
      fail(std::string("truncated: the file ends inside ") + what);
      return std::nullopt;
    }
    const auto byte = static_cast<unsigned char>(bytes_[at_++]);
    value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return value;
  }
  fail(std::string("corrupt: ") + what + " is longer than any number a recording holds");
  return std::nullopt;
}

std::optional<std::int64_t> Reader::signedVarint(const char* what) {
  const auto u = varint(what);
  if (!u) return std::nullopt;
  // Undoes putSigned: 5 gives 2 ^ -1 = -3, and 6 gives 3 ^ 0 = 3.
  return static_cast<std::int64_t>(*u >> 1) ^ -static_cast<std::int64_t>(*u & 1);
}

bool Reader::advanceWaits(std::uint64_t millis) {
  // Compared with the room that is left rather than by adding first, so a huge `millis` cannot
  // overflow the sum. lastWaitMillis_ never passes maxMillis, which keeps the difference from
  // going negative.
  if (millis > static_cast<std::uint64_t>(maxMillis - lastWaitMillis_))
    return fail("corrupt: a key wait " + std::to_string(millis) + " ms after the one before");
  lastWaitMillis_ += static_cast<std::int64_t>(millis);
  return true;
}

// Reads the fields in the order the encoder wrote them: time, status if the wait brought an end,
// count, then each key with its length before it.
std::optional<Step> Reader::waitStep(Step step, bool withEnd) {
  const auto millis = varint("the time of a key wait");
  if (!millis || !advanceWaits(*millis)) return std::nullopt;
  step.atMillis = lastWaitMillis_;
  if (withEnd) {
    const auto status = varint("an exit status");
    if (!status) return std::nullopt;
    if (*status > 255) {
      fail("corrupt: exit status " + std::to_string(*status));
      return std::nullopt;
    }
    step.endRequested = true;
    step.exitStatus = static_cast<int>(*status);
  }
  const auto count = varint("a count of keys");
  if (!count) return std::nullopt;
  // No keys are allowed only along with an end request; a wait that brought nothing at all has
  // codes of its own.
  if (*count > maxKeysPerWait || (!withEnd && *count == 0)) {
    fail("corrupt: a key wait with " + std::to_string(*count) + " keys");
    return std::nullopt;
  }
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto length = varint("the length of a key");
    if (!length) return std::nullopt;
    if (*length == 0 || *length > maxKeyLength) {
      fail("corrupt: a key of " + std::to_string(*length) + " bytes");
      return std::nullopt;
    }
    // at_ never goes beyond the size, so this unsigned subtraction cannot wrap.
    if (bytes_.size() - at_ < *length) {
      fail("truncated: the file ends inside a key");
      return std::nullopt;
    }
    step.keys.emplace_back(bytes_.substr(at_, *length));
    at_ += *length;
  }
  return step;
}

std::optional<Step> Reader::timeOfDayStep(unsigned code) {
  // The change in the code itself, or in the number after the long code.
  const auto change = code == timeOfDayLong ? signedVarint("a clock reading")
                                            : std::optional<std::int64_t>(code - timeOfDayShort);
  if (!change) return std::nullopt;
  // Both the change and the reading it leads to must stay within a day; lastTimeOfDay_ moves only
  // after that, so it remains a valid reading.
  if (*change < -hundredthsPerDay || *change >= hundredthsPerDay || lastTimeOfDay_ + *change < 0 ||
      lastTimeOfDay_ + *change >= hundredthsPerDay) {
    fail("corrupt: a clock reading outside the day");
    return std::nullopt;
  }
  lastTimeOfDay_ = static_cast<std::int32_t>(lastTimeOfDay_ + *change);
  Step step;
  step.kind = StepKind::TimeOfDay;
  step.value = lastTimeOfDay_;
  return step;
}

std::optional<Step> Reader::quietWaitStep(unsigned code) {
  const auto millis = code == waitLong  ? varint("the time of a key wait")
                      : code >= waitMid ? std::optional<std::uint64_t>(waitMidFrom + (code - waitMid))
                                        : std::optional<std::uint64_t>(code - waitShort);
  if (!millis || !advanceWaits(*millis)) return std::nullopt;
  Step step;
  step.kind = StepKind::Wait;
  step.atMillis = lastWaitMillis_;
  return step;
}

// Nothing means either the end of the bytes or a failure; problem() tells them apart. Running out
// of bytes between two steps is no failure, which is how a recording cut short is still read.
std::optional<Step> Reader::next() {
  if (at_ >= bytes_.size()) return std::nullopt;
  ++steps_;
  // Reached only when bytes remain, so an end step that is really last passes.
  if (endSeen_) {
    fail("corrupt: data after the end of the game");
    return std::nullopt;
  }
  const auto code = static_cast<unsigned char>(bytes_[at_++]);
  if (code <= timeOfDayShortLast || code == timeOfDayLong) return timeOfDayStep(code);
  if (code <= waitLong) return quietWaitStep(code);  // 0x40 to 0xbf, the clock readings being below
  // In a version 1 recording these codes mean nothing, and fall through the switch to the failure
  // at the bottom.
  if (code >= waitMid && header_.version >= 2) return quietWaitStep(code);
  Step step;
  switch (code) {
    case monotonicCode: {
      const auto change = signedVarint("a reading of the tone clock");
      if (!change) return std::nullopt;
      if (*change < -maxMonotonic || *change > maxMonotonic || lastMonotonic_ + *change < 0 ||
          lastMonotonic_ + *change > maxMonotonic) {
        fail("corrupt: a reading of the tone clock out of range");
        return std::nullopt;
      }
      lastMonotonic_ += *change;
      step.kind = StepKind::Monotonic;
      step.value = lastMonotonic_;
      return step;
    }
    case waitKeys:
    case waitEnd:
      step.kind = StepKind::Wait;
      step.atMillis = lastWaitMillis_;
      return waitStep(std::move(step), code == waitEnd);
    case windowCode: {
      const auto cols = varint("a window size");
      if (!cols) return std::nullopt;
      const auto rows = varint("a window size");
      if (!rows) return std::nullopt;
      if (*cols > maxWindowSide || *rows > maxWindowSide) {
        fail("corrupt: a window of " + std::to_string(*cols) + "x" + std::to_string(*rows));
        return std::nullopt;
      }
      step.kind = StepKind::Window;
      step.value = static_cast<std::int64_t>(*cols);
      step.rows = static_cast<int>(*rows);
      return step;
    }
    case endCode: {
      const auto status = varint("an exit status");
      if (!status) return std::nullopt;
      if (*status > 255) {
        fail("corrupt: exit status " + std::to_string(*status));
        return std::nullopt;
      }
      // From here on, one more byte in the file is an error.
      endSeen_ = true;
      step.kind = StepKind::End;
      step.value = static_cast<std::int64_t>(*status);
      return step;
    }
    default: break;
  }
  std::array<char, 8> hex{};
  std::snprintf(hex.data(), hex.size(), "0x%02x", code);
  fail(std::string("corrupt: no step begins with the byte ") + hex.data());
  return std::nullopt;
}

// Empty when the recording is sound. One without an end step passes too, as long as it stops
// between two steps.
std::string validate(std::string_view bytes) {
  std::string problem;
  auto reader = Reader::open(bytes, problem);
  if (!reader) return problem;
  // The steps themselves are dropped; reading them through is what runs every check.
  while (reader->next()) {
  }
  return reader->problem();
}

}  // namespace nova::replay
