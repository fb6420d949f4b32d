// The key decoder on any byte stream, split into reads at any points.
//
// Input: a first byte choosing UTF-8 or single bytes and the Esc timeout, then reads, each a
// control byte c and the 1 + c % 16 bytes that arrive together; c / 16 sets the pause before them.
//
// Asserted:
//  - without Esc (and, with UTF-8, without bytes beyond ASCII) each byte is its own key: DEL is
//    Backspace, NUL is Ctrl+@;
//  - every key is a valid key text: one character other than NUL (a NUL byte is Ctrl+@, an
//    extended key), or NUL and a non-zero scan code (NUL NUL, Ctrl+Break, comes from the
//    terminal's signal path, never from bytes);
//  - fed in reads whose pauses stay below the Esc timeout, with flush() looked at in between,
//    the stream gives the same keys, and drops the same characters, as when it is fed whole and
//    left alone past the timeout; no complete key is lost or split;
//  - deadline() is the last read plus the timeout while bytes are held back, and nothing is held
//    back once flush() has been called past it;
//  - with pauses as long as the input likes, every key is still valid.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

using nova::KeyDecoder;
using nova::fuzz::printable;
using Keys = std::vector<std::string>;

struct Read {
  std::string bytes;
  int pause;  // 0-15, in sixteenths of the Esc timeout (or quarters, for the long pauses)
};

std::string show(const Keys& keys) {
  std::string out;
  for (const auto& key : keys) out += "[" + printable(key) + "]";
  return out;
}

void checkValid(const Keys& keys, const std::string& stream) {
  for (const auto& key : keys) {
    const bool character = key.size() == 1 && key[0] != '\0';
    const bool extended = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
    FUZZ_CHECK(character || extended, "key [" + printable(key) + "] from \"" + printable(stream) + "\"");
  }
}

const std::string upperHalf = [] {
  std::string bytes;
  for (int b = 0x80; b <= 0xff; ++b) bytes += static_cast<char>(b);
  return bytes;
}();

void append(Keys& to, const Keys& keys) { to.insert(to.end(), keys.begin(), keys.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nova::fuzz::Reader in(data, size);
  const std::uint8_t config = in.next();
  const bool utf8 = (config & 1) != 0;
  static constexpr std::int64_t timeouts[] = {KeyDecoder::defaultEscTimeoutMicros, 1'000, 200'000, 16};
  const std::int64_t timeout = timeouts[(config >> 1) & 3];

  std::vector<Read> reads;
  std::string stream;
  while (!in.empty()) {
    const std::uint8_t control = in.next();
    Read read{"", control >> 4};
    for (int n = 1 + control % 16; n > 0 && !in.empty(); --n) read.bytes += static_cast<char>(in.next());
    if (read.bytes.empty()) break;
    stream += read.bytes;
    reads.push_back(std::move(read));
  }

  // Whole, then left alone.
  KeyDecoder whole(timeout, utf8);
  Keys wholeKeys = whole.feed(stream, 0);
  append(wholeKeys, whole.flush(timeout));
  const int wholeDropped = whole.takeDropped();
  checkValid(wholeKeys, stream);
  // Without Esc (and, in UTF-8, without bytes beyond ASCII) every byte is a key of its own.
  if (stream.find('\x1b') == std::string::npos &&
      (!utf8 || stream.find_first_of(upperHalf) == std::string::npos)) {
    Keys plain;
    for (const char c : stream) {
      if (c == '\0')
        plain.push_back(std::string{'\0', '\x03'});  // Ctrl+@
      else if (c == '\x7f')
        plain.emplace_back("\b");
      else
        plain.emplace_back(1, c);
    }
    FUZZ_CHECK(wholeKeys == plain, "stream \"" + printable(stream) + "\": " + show(wholeKeys));
  }

  // In reads, each within the timeout of the one before.
  KeyDecoder split(timeout, utf8);
  Keys splitKeys;
  int splitDropped = 0;
  std::int64_t now = 0;
  for (const Read& read : reads) {
    const std::int64_t pause = read.pause * timeout / 16;
    append(splitKeys, split.flush(now + pause / 2));
    now += pause;
    append(splitKeys, split.feed(read.bytes, now));
    splitDropped += split.takeDropped();
    if (const auto deadline = split.deadline())
      FUZZ_CHECK(*deadline == now + timeout, "stream \"" + printable(stream) + "\": deadline");
  }
  append(splitKeys, split.flush(now + timeout));
  splitDropped += split.takeDropped();
  FUZZ_CHECK(!split.deadline(), "stream \"" + printable(stream) + "\": bytes held past the timeout");
  FUZZ_CHECK(splitKeys == wholeKeys && splitDropped == wholeDropped,
             "stream \"" + printable(stream) + "\": whole " + show(wholeKeys) + " dropped " +
                 std::to_string(wholeDropped) + ", in reads " + show(splitKeys) + " dropped " +
                 std::to_string(splitDropped));

  // In reads with pauses of up to almost four timeouts: the keys may differ, but stay valid.
  KeyDecoder paused(timeout, utf8);
  Keys pausedKeys;
  now = 0;
  for (const Read& read : reads) {
    now += read.pause * timeout / 4;
    append(pausedKeys, paused.flush(now));
    append(pausedKeys, paused.feed(read.bytes, now));
  }
  append(pausedKeys, paused.flush(now + timeout));
  checkValid(pausedKeys, stream);
  return 0;
}
