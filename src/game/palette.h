// The 16 colours of the PC's text screen, by name. A foreground of 16-31 shows colour n-16
// blinking; a cell keeps only the low three bits of a background (12 shows as red, 4).
#pragma once

namespace nova::palette {

inline constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6, lightGrey = 7,
                     grey = 8, lightBlue = 9, lightGreen = 10, lightCyan = 11, lightRed = 12,
                     lightMagenta = 13, yellow = 14, white = 15;

}  // namespace nova::palette
