#include "platform/cp437.h"

namespace nova::cp437 {

std::optional<unsigned char> upperHalfByte(char32_t code) {
  if (code < 0x80) return std::nullopt;
  for (int byte = 128; byte < 256; ++byte) {
    if (glyphs[byte] == code) return static_cast<unsigned char>(byte);
  }
  return std::nullopt;
}

}  // namespace nova::cp437
