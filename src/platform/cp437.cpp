/*
 * Converts between code page bytes and Unicode with one table, searched in one direction and
 * indexed in the other.
 */
#include "platform/cp437.h"

namespace nova::cp437 {

std::optional<unsigned char> upperHalfByte(char32_t code) {
  if (code < 0x80) return std::nullopt;
  for (int byte = 128; byte < 256; ++byte) {
    if (glyphs[byte] == code) return static_cast<unsigned char>(byte);
  }
  return std::nullopt;
}

std::string toUtf8(unsigned char byte) {
  const char32_t code = glyphs[byte];
  std::string text;
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    // Three bytes reach up to U+FFFF; U+2588, for example, becomes E2 96 88.
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return text;
}

}  // namespace nova::cp437
