// How the 16 PC colours are shown on a terminal: as xterm-256 indices where the terminal has
// 256 colours (the same CGA-like colours whatever its theme), else as the 16 ANSI colours.
#pragma once

#include <array>

namespace nova::terminal_palette {

// PC colours 0-15 as xterm-256 indices.
inline constexpr std::array<short, 16> xterm256 = {16, 19, 34, 37, 124, 127, 130, 145,
                                                   59, 63, 83, 87, 203, 207, 227, 231};
// PC colours 0-15 as the 16 ANSI colours (the PC orders red and blue the other way round).
inline constexpr std::array<short, 16> ansi16 = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

}  // namespace nova::terminal_palette
