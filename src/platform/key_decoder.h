// Turns the bytes a terminal sends for key presses into the game's key texts (one character,
// or code 0 and the PC scan code). Pure: bytes and their arrival time in, key texts out, so
// every terminal's sequences can be tested as byte strings.
//
// An Esc byte that starts no sequence is only known to be the Esc key once nothing has
// followed it for the Esc timeout; until then the decoder holds it back, and so it does
// with any unfinished sequence or UTF-8 character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nova {

class KeyDecoder {
 public:
  static constexpr std::int64_t defaultEscTimeoutMicros = 25'000;
  // The Esc timeout for an ESCDELAY value in milliseconds; the default when it is missing,
  // empty or not a number.
  static std::int64_t escTimeoutFrom(const char* escDelay);

  // `utf8`: the terminal sends UTF-8, so characters of code page 437's upper half arrive as
  // several bytes; otherwise every byte is a character of its own.
  explicit KeyDecoder(std::int64_t escTimeoutMicros = defaultEscTimeoutMicros, bool utf8 = true);

  // The keys completed by `bytes`, arriving at `nowMicros` on a monotonic timeline.
  std::vector<std::string> feed(std::string_view bytes, std::int64_t nowMicros);
  // The keys settled because the held-back bytes have waited out the Esc timeout.
  std::vector<std::string> flush(std::int64_t nowMicros);
  // When flush() will settle the held-back bytes; nothing when none are held back.
  std::optional<std::int64_t> deadline() const;

  // Characters thrown away since the last call: non-ASCII characters that code page 437
  // lacks and broken UTF-8. The terminal rings the bell for them.
  int takeDropped();

 private:
  void settle(bool expired, std::vector<std::string>& keys);
  // Each parser decodes the start of `bytes` into `keys` and returns how many bytes it used;
  // 0 means the bytes so far are the unfinished start of something (never when `expired`).
  std::size_t parseOne(std::string_view bytes, bool expired, std::vector<std::string>& keys);
  std::size_t parseEscape(std::string_view bytes, bool expired, std::vector<std::string>& keys);
  std::size_t parseCsi(std::string_view bytes, bool expired, bool alt, std::vector<std::string>& keys);
  std::size_t parseSs3(std::string_view bytes, bool expired, bool alt, std::vector<std::string>& keys);
  std::size_t parseUtf8(std::string_view bytes, bool expired, std::vector<std::string>& keys);

  std::int64_t escTimeout_;
  bool utf8_;
  std::string pending_;
  std::int64_t lastByteAt_ = 0;
  int dropped_ = 0;
};

}  // namespace nova
