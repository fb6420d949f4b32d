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
  for (const std::string_view row : iconDesignFor(256).rows) {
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
