// UTF-8 as terminals and browsers hand over typed text: the start of a sequence, its
// continuation bytes, and the forms a decoder must refuse.
#pragma once

#include <cstddef>
#include <optional>

namespace nova::utf8 {

// A sequence's length and the bits its first byte carries.
struct Start {
  std::size_t length;
  char32_t bits;
};

// Nothing for a byte that cannot start a sequence (a continuation byte, or a lead of an
// overlong two-byte form or beyond U+10FFFF).
constexpr std::optional<Start> start(unsigned char lead) {
  if (lead < 0x80) return Start{1, lead};
  if (lead >= 0xC2 && lead <= 0xDF) return Start{2, static_cast<char32_t>(lead & 0x1F)};
  if (lead >= 0xE0 && lead <= 0xEF) return Start{3, static_cast<char32_t>(lead & 0x0F)};
  if (lead >= 0xF0 && lead <= 0xF4) return Start{4, static_cast<char32_t>(lead & 0x07)};
  return std::nullopt;
}

constexpr bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
constexpr char32_t continued(char32_t code, unsigned char byte) { return (code << 6) | (byte & 0x3F); }

// A code point written with more bytes than it needs.
constexpr bool isOverlong(std::size_t length, char32_t code) {
  return (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
}

}  // namespace nova::utf8
