// The palette's RGB values: xterm's colours for its indices, of which the PC colours that the
// page and the pictures paint are taken.
#include "platform/palette_rgb.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace nova {
namespace {

TEST(PaletteRgb, XtermIndicesBecomeTheirSystemCubeAndGreyValues) {
  const struct {
    int index;
    std::uint32_t rgb;
  } cases[] = {{1, 0x800000},   {15, 0xffffff},  {16, 0x000000},  {19, 0x0000af},  {34, 0x00af00},  {59, 0x5f5f5f},  {130, 0xaf5f00},
               {145, 0xafafaf}, {203, 0xff5f5f}, {231, 0xffffff}, {232, 0x080808}, {255, 0xeeeeee}};
  for (const auto& c : cases) EXPECT_EQ(terminal_palette::xtermRgb(c.index), c.rgb) << "index " << c.index;
}

}  // namespace
}  // namespace nova
