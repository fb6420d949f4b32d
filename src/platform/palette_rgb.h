// The colours of the xterm-256 palette as RGB, and with them the 16 PC colours as a 256-colour
// terminal shows them (terminal_palette.h): what the page's terminal paints and the pictures
// of the screen are drawn in, so that the browser, the pictures and the terminal show one
// palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/terminal_palette.h"

namespace nova::terminal_palette {

// The RGB value (0xRRGGBB) of an xterm-256 colour index: the 16 system colours, the 6x6x6
// cube and the grey ramp, as xterm defines them.
constexpr std::uint32_t xtermRgb(int index) {
  constexpr std::array<std::uint32_t, 16> system = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
      0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
  constexpr std::array<std::uint32_t, 6> levels = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
  if (index < 16) return system[static_cast<std::size_t>(index)];
  if (index < 232) {
    const auto cube = static_cast<std::size_t>(index - 16);
    return levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 | levels[cube % 6];
  }
  const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
  return grey << 16 | grey << 8 | grey;
}

// PC colours 0-15 as 0xRRGGBB, written out so that the page's build and tests can read them
// here as they are.
inline constexpr std::array<std::uint32_t, 16> pcRgb = {
    0x000000, 0x0000af, 0x00af00, 0x00afaf, 0xaf0000, 0xaf00af, 0xaf5f00, 0xafafaf,
    0x5f5f5f, 0x5f5fff, 0x5fff5f, 0x5fffff, 0xff5f5f, 0xff5fff, 0xffff5f, 0xffffff};

// They are the colours of the PC colours' xterm-256 indices.
constexpr bool pcRgbIsTheIndicesColours() {
  for (std::size_t colour = 0; colour < pcRgb.size(); ++colour) {
    if (pcRgb[colour] != xtermRgb(xterm256[colour])) return false;
  }
  return true;
}
static_assert(pcRgbIsTheIndicesColours(), "pcRgb and xterm256 name other colours");

}  // namespace nova::terminal_palette
