// The icon: whole pixels of the game's colours at every size, the menu's ship among them, the
// same pixels through a PNG file, and a scalable SVG of rectangles only.
#include "tools/pictures/icon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "game/palette.h"
#include "pictures/pictures.h"
#include "tools/pictures/png_file.h"
#include "tools/pictures/screen_svg.h"

namespace nova::pictures {
namespace {

using Rgba = std::tuple<int, int, int, int>;

Rgba pixel(const Bitmap& bitmap, int x, int y) {
  const std::uint8_t* p = &bitmap.rgba[(static_cast<std::size_t>(y) * bitmap.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Rgba opaque(int pcColourIndex) {
  const std::string hex = pcColour(pcColourIndex);  // "#rrggbb"
  return {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
          std::stoi(hex.substr(5, 2), nullptr, 16), 255};
}

TEST(Icon, DesignsAreSquareAndUseOnlyTheGamesColours) {
  for (const int size : iconSizes) {
    if (drawnAtSize(size)) continue;
    SCOPED_TRACE(size);
    const IconDesignUse use = iconDesignFor(size);
    for (const std::string_view row : use.rows) {
      EXPECT_EQ(row.size(), use.rows.size());
      for (const char letter : row) EXPECT_NO_THROW(iconColour(letter)) << letter;
    }
    // Each size is its design scaled by a whole number, so no pixel is a blend of two.
    EXPECT_EQ((static_cast<int>(use.rows.size()) - 2 * use.crop) * use.scale, size);
  }
  EXPECT_THROW(iconDesignFor(20), std::invalid_argument);
}

// The share of a bitmap's blocks of n x n pixels that are not of one colour: 0 for a picture
// scaled up n times from a smaller one.
double mixedBlocks(const Bitmap& bitmap, int n) {
  int mixed = 0, blocks = 0;
  for (int y = 0; y < bitmap.height; y += n) {
    for (int x = 0; x < bitmap.width; x += n, ++blocks) {
      bool same = true;
      for (int dy = 0; dy < n && same; ++dy) {
        for (int dx = 0; dx < n && same; ++dx) same = pixel(bitmap, x + dx, y + dy) == pixel(bitmap, x, y);
      }
      if (!same) ++mixed;
    }
  }
  return static_cast<double>(mixed) / blocks;
}

// 128 and 256 px have detail of their own pixels: neither is a smaller size's pixels doubled,
// and 256 px has what 128 px has no room for.
TEST(Icon, LargeSizesAreDrawnAtTheirOwnPixels) {
  const Bitmap large = iconBitmap(256), medium = iconBitmap(128);
  EXPECT_TRUE(drawnAtSize(128) && drawnAtSize(256) && !drawnAtSize(64));
  EXPECT_GT(mixedBlocks(medium, 2), 0.04);
  EXPECT_GT(mixedBlocks(large, 2), 0.02);
  std::set<Rgba> colours128, colours256;
  int differ = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      colours256.insert(pixel(large, x, y));
      colours128.insert(pixel(medium, x / 2, y / 2));
      if (pixel(large, x, y) != pixel(medium, x / 2, y / 2)) ++differ;
    }
  }
  EXPECT_GT(differ, 256 * 256 / 50) << "256 px is 128 px doubled";
  // More of the game's colours than the 64 px design has room to show.
  EXPECT_GE(colours256.size(), 10u);
}

TEST(Icon, EveryPixelIsOneOfThePalettesColoursOrClear) {
  std::set<Rgba> allowed{{0, 0, 0, 0}};
  for (int colour = 0; colour < 16; ++colour) allowed.insert(opaque(colour));
  for (const int size : iconSizes) {
    SCOPED_TRACE(size);
    const Bitmap bitmap = iconBitmap(size);
    ASSERT_EQ(bitmap.rgba.size(), static_cast<std::size_t>(size * size * 4));
    int shipPixels = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        EXPECT_TRUE(allowed.count(pixel(bitmap, x, y))) << "pixel " << x << "," << y;
        if (pixel(bitmap, x, y) == opaque(picture_data::ship[0].segments()[0].colour)) ++shipPixels;
      }
    }
    // The ship, in the colour the menu draws it, covers a good part of the icon at every size.
    EXPECT_GT(shipPixels, size * size / 5);
    EXPECT_LT(shipPixels, size * size / 2);
  }
}

TEST(Icon, TwentyTwoIsTwentyFourWithoutItsClearMargin) {
  const Bitmap small = iconBitmap(22), large = iconBitmap(24);
  for (int y = 0; y < 24; ++y) {
    EXPECT_EQ(pixel(large, 0, y), Rgba(0, 0, 0, 0));
    EXPECT_EQ(pixel(large, 23, y), Rgba(0, 0, 0, 0));
  }
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 22; ++x) ASSERT_EQ(pixel(small, x, y), pixel(large, x + 1, y + 1)) << x << "," << y;
  }
}

TEST(Icon, PngFileKeepsEveryPixel) {
  const auto file = std::filesystem::temp_directory_path() / "nova_icon_test.png";
  for (const int size : {16, 48, 256}) {
    const Bitmap bitmap = iconBitmap(size);
    ASSERT_TRUE(writePng(file, bitmap));
    EXPECT_EQ(readPng(file), bitmap) << size;
  }
  std::filesystem::remove(file);
  EXPECT_FALSE(readPng(file).has_value());
}

TEST(Icon, ScalableIconIsRectanglesOfTheRichestDesign) {
  const std::string svg = iconSvg();
  EXPECT_EQ(svg.find("<text"), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 64 64\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"" + pcColour(palette::yellow) + "\""), std::string::npos);
  // A rectangle a run: no two neighbours in a row share a colour, so the count is exact.
  std::size_t runs = 0;
  for (const std::string_view row : iconDesignFor(64).rows) {
    for (std::size_t x = 0; x < row.size(); ++x) {
      if ((x == 0 || row[x] != row[x - 1]) && row[x] != ' ') ++runs;
    }
  }
  std::size_t rects = 0;
  for (std::size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1)) ++rects;
  EXPECT_EQ(rects, runs);
}

}  // namespace
}  // namespace nova::pictures
