// The desktop icon: the menu's ship on the game's black, in the game's colours, drawn as blocks
// (whole pixels) rather than as text, so that it stays sharp where a desktop shows it small.
// Up to 64 px one design is drawn for each range of sizes and scaled only by whole numbers:
// 16 px, 24 px (also 48, and 22 without its clear margin), 32 px, and a richer 64 px (also the
// scalable SVG). 128 and 256 px are drawn at their own pixels, with the detail they have room
// for (drawnAtSize).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nova::pictures {

// The sizes a desktop's hicolor theme asks for, in pixels.
inline constexpr std::array<int, 8> iconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// A picture of `width` x `height` pixels, row by row, four bytes (RGBA) each.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool operator==(const Bitmap&) const = default;
};

// The icon at one of iconSizes: a square of that many pixels.
Bitmap iconBitmap(int size);

// Every size side by side at its own pixels, and under them 16, 24, 32 and 48 px enlarged
// `zoom` times, so that the eye can see every pixel; on a light grey.
Bitmap iconSheet(int zoom);

// The scalable icon: the richest design as rectangles of colour, one per run of a row.
std::string iconSvg();

// Whether a size is drawn at its own pixels from shapes rather than from a design of letters.
bool drawnAtSize(int size);

// The design a size up to 64 px is drawn from, as its rows of colour letters (' ' is clear, the others
// stand for the game's colours, iconColour), and the whole number it is scaled by.
struct IconDesignUse {
  std::span<const std::string_view> rows;
  int scale;
  int crop;  // pixels of the design's edge left out on every side
};
IconDesignUse iconDesignFor(int size);
// The PC colour (0-15) of a design's letter, or -1 for a clear pixel.
int iconColour(char letter);

}  // namespace nova::pictures
