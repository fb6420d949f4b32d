#include "tools/pictures/icon.h"

#include <algorithm>
#include <stdexcept>

#include "game/palette.h"
#include "platform/palette_rgb.h"
#include "tools/pictures/screen_svg.h"

namespace nova::pictures {

namespace {

// The designs, a letter a pixel (iconColour): the ship of the mission menu with its three
// stacks, its portholes and its door, on its legs over the brown ground, under a few stars,
// framed in the screen's cyan border. From 24 px on a clear pixel is left around the frame.
// clang-format off
constexpr std::array<std::string_view, 16> icon16 = {
    "CCCCCCCCCCCCCCCC",
    "CKKKKKKKKKKKKKKC",
    "CKKKKKKKKKKKKWKC",
    "CKKKYKKYYKKYKKKC",
    "CKKYYYYYYYYYYKKC",
    "CKYYYYYYYYYYYYKC",
    "CYYLLYYKKYYLLYYC",
    "CYYLLYYKKYYLLYYC",
    "CKYYYYYKKYYYYYKC",
    "CKKYYYYYYYYYYKKC",
    "CKKYKKKKKKKKYKKC",
    "CKYKKKKKKKKKKYKC",
    "CYYYKKKKKKKKYYYC",
    "CBBBBBBBBBBBBBBC",
    "CKKKKKKKKKKKKKKC",
    "CCCCCCCCCCCCCCCC",
};

constexpr std::array<std::string_view, 24> icon24 = {
    "                        ",
    " CCCCCCCCCCCCCCCCCCCCCC ",
    " CKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKWKKC ",
    " CKKgKKKKKKKKKKKKKKKKKC ",
    " CKKKKYYKKKYYKKKYYKKKKC ",
    " CKKYYYYYYYYYYYYYYYYKKC ",
    " CKYYYYYYYYYYYYYYYYYYKC ",
    " CYYLLYYLLYKKYLLYYLLYYC ",
    " CYYLLYYLLYKKYLLYYLLYYC ",
    " CYYYYYYYYYKKYYYYYYYYYC ",
    " CKYYYYYYYYKKYYYYYYYYKC ",
    " CKKYYYYYYYYYYYYYYYYKKC ",
    " CKKKYYKKKKKKKKKKYYKKKC ",
    " CKKKYYKKKKKKKKKKYYKKKC ",
    " CKKYYKKKKKKKKKKKKYYKKC ",
    " CKYYKKKKKKKKKKKKKKYYKC ",
    " CYYYYKKKKKKKKKKKKYYYYC ",
    " CBBBBBBBBBBBBBBBBBBBBC ",
    " CKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKKKKC ",
    " CCCCCCCCCCCCCCCCCCCCCC ",
    "                        ",
};

constexpr std::array<std::string_view, 32> icon32 = {
    "                                ",
    " CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC ",
    " CKKKKKKKKKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKKKKKKKWKKKKC ",
    " CKKKgKKKKKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKgKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKYYYYKKKKYYYYKKKKYYYYKKKKC ",
    " CKKKKKYYKKKKKKYYKKKKKKYYKKKKKC ",
    " CKKKYYYYYYYYYYYYYYYYYYYYYYKKKC ",
    " CKKYYYYYYYYYYYYYYYYYYYYYYYYKKC ",
    " CKYYYYYYYYYYYYYYYYYYYYYYYYYYKC ",
    " CYYLLLYYYLLLYKKKKYLLLYYYLLLYYC ",
    " CYYLLLYYYLLLYKKKKYLLLYYYLLLYYC ",
    " CYYLLLYYYLLLYKKKKYLLLYYYLLLYYC ",
    " CYYYYYYYYYYYYKKKKYYYYYYYYYYYYC ",
    " CKYYYYYYYYYYYKKKKYYYYYYYYYYYKC ",
    " CKKYYYYYYYYYYYYYYYYYYYYYYYYKKC ",
    " CKKKYYYYYYYYYYYYYYYYYYYYYYKKKC ",
    " CKKKKYYKKKKKKKKKKKKKKKKYYKKKKC ",
    " CKKKKYYKKKKKKKKKKKKKKKKYYKKKKC ",
    " CKKKYYKKKKKKKKKKKKKKKKKKYYKKKC ",
    " CKKYYKKKKKKKKKKKKKKKKKKKKYYKKC ",
    " CKYYYYKKKKKKKKKKKKKKKKKKYYYYKC ",
    " CBBBBBBBBBBBBBBBBBBBBBBBBBBBBC ",
    " CKKKKKKKKKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKKKKKKKKKKKKC ",
    " CKKKKKKKKKKKKKKKKKKKKKKKKKKKKC ",
    " CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC ",
    "                                ",
};

constexpr std::array<std::string_view, 64> icon64 = {
    "                                                                ",
    "                                                                ",
    "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC  ",
    "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKwKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKwKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKWWKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKWWKKKKKKKKCC  ",
    "  CCKKKKKKggwKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKggKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKggKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKggKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKYYYYYYYYKKKKKKKKYYYYYYYYKKKKKKKKYYYYYYYYKKKKKKKKCC  ",
    "  CCKKKKKKKKBBYYYYBBKKKKKKKKBBYYYYBBKKKKKKKKBBYYYYBBKKKKKKKKCC  ",
    "  CCKKKKKKKKKKYYYYKKKKKKKKKKKKYYYYKKKKKKKKKKKKYYYYKKKKwKKKKKCC  ",
    "  CCKKKKKKKKKKYYYYKKKKKKKKKKKKYYYYKKKKKKKKKKKKYYYYKKKKKKKKKKCC  ",
    "  CCKKKKKKYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYKKKKKKCC  ",
    "  CCKKKKKKYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYKKKKKKCC  ",
    "  CCKKKKYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYKKKKCC  ",
    "  CCKKKKYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYKKKKCC  ",
    "  CCKKYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYKKCC  ",
    "  CCKKYYYYYYYYYYYYYYYYYYYYYYBBBBBBBBYYYYYYYYYYYYYYYYYYYYYYKKCC  ",
    "  CCYYYYWWLLLLYYYYYYWWLLLLYYKKKKKKKKYYWWLLLLYYYYYYWWLLLLYYYYCC  ",
    "  CCYYYYWWLLLLYYYYYYWWLLLLYYKKKKKKKKYYWWLLLLYYYYYYWWLLLLYYYYCC  ",
    "  CCYYYYLLLLLLYYYYYYLLLLLLYYKKKKKKKKYYLLLLLLYYYYYYLLLLLLYYYYCC  ",
    "  CCYYYYLLLLLLYYYYYYLLLLLLYYKKKKKKKKYYLLLLLLYYYYYYLLLLLLYYYYCC  ",
    "  CCYYYYLLLLLLYYYYYYLLLLLLYYKKKKKKKKYYLLLLLLYYYYYYLLLLLLYYYYCC  ",
    "  CCYYYYbbbbbbYYYYYYbbbbbbYYKKKKKKKKYYbbbbbbYYYYYYbbbbbbYYYYCC  ",
    "  CCYYYYYYYYYYYYYYYYYYYYYYYYKKKKKKKKYYYYYYYYYYYYYYYYYYYYYYYYCC  ",
    "  CCBBYYYYYYYYYYYYYYYYYYYYYYKKKKKKKKYYYYYYYYYYYYYYYYYYYYYYBBCC  ",
    "  CCKKYYYYYYYYYYYYYYYYYYYYYYKKKKKKKKYYYYYYYYYYYYYYYYYYYYYYKKCC  ",
    "  CCKKBBYYYYYYYYYYYYYYYYYYYYKKKKKKKKYYYYYYYYYYYYYYYYYYYYBBKKCC  ",
    "  CCKKKKYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYKKKKCC  ",
    "  CCKKKKBBYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYBBKKKKCC  ",
    "  CCKKKKKKYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYKKKKKKCC  ",
    "  CCKKKKKKBBYYYYBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBYYYYBBKKKKKKCC  ",
    "  CCKKKKKKKKYYYYKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKYYYYKKKKKKKKCC  ",
    "  CCKKKKKKKKYYYYKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKYYYYKKKKKKKKCC  ",
    "  CCKKKKKKKKYYYYKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKYYYYKKKKKKKKCC  ",
    "  CCKKKKKKKKYYBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBYYKKKKKKKKCC  ",
    "  CCKKKKKKYYYYKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKYYYYKKKKKKCC  ",
    "  CCKKKKKKYYBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBYYKKKKKKCC  ",
    "  CCKKKKYYYYKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKYYYYKKKKCC  ",
    "  CCKKKKYYYYKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKYYYYKKKKCC  ",
    "  CCKKYYYYYYYYKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKYYYYYYYYKKCC  ",
    "  CCKKYYYYYYYYKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKYYYYYYYYKKCC  ",
    "  CCBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBCC  ",
    "  CCBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKCC  ",
    "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC  ",
    "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC  ",
    "                                                                ",
    "                                                                ",
};
// clang-format on

}  // namespace

int iconColour(char letter) {
  using namespace palette;
  switch (letter) {
    case 'K': return black;
    case 'Y': return yellow;  // the ship, as the menu draws it
    case 'C': return cyan;    // the screen's border
    case 'B': return brown;   // the ground line, and the hull's shaded edge
    case 'L': return lightCyan;
    case 'b': return blue;
    case 'W': return white;
    case 'w': return lightGrey;
    case 'g': return grey;
    case ' ': return -1;
    default: throw std::invalid_argument(std::string("icon: no colour for '") + letter + "'");
  }
}

IconDesignUse iconDesignFor(int size) {
  switch (size) {
    case 16: return {icon16, 1, 0};
    case 22: return {icon24, 1, 1};
    case 24: return {icon24, 1, 0};
    case 32: return {icon32, 1, 0};
    case 48: return {icon24, 2, 0};
    case 64: return {icon64, 1, 0};
    case 128: return {icon64, 2, 0};
    case 256: return {icon64, 4, 0};
    default: throw std::invalid_argument("icon: no design for " + std::to_string(size) + " px");
  }
}

Bitmap iconBitmap(int size) {
  const IconDesignUse use = iconDesignFor(size);
  Bitmap bitmap{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 0)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::string_view row = use.rows[static_cast<std::size_t>(y / use.scale + use.crop)];
      const int colour = iconColour(row[static_cast<std::size_t>(x / use.scale + use.crop)]);
      if (colour < 0) continue;
      const std::uint32_t rgb = terminal_palette::pcRgb[static_cast<std::size_t>(colour)];
      std::uint8_t* pixel = &bitmap.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
      pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
      pixel[2] = static_cast<std::uint8_t>(rgb);
      pixel[3] = 255;
    }
  }
  return bitmap;
}

Bitmap iconSheet(int zoom) {
  constexpr int gap = 16;
  constexpr std::array<int, 4> enlarged = {16, 24, 32, 48};
  int top = 0, bottom = 0;
  for (const int size : iconSizes) top += size + gap;
  for (const int size : enlarged) bottom += size * zoom + gap;
  const int width = std::max(top, bottom) + gap, height = gap + 256 + gap + 48 * zoom + gap;
  Bitmap sheet{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0xd0)};
  for (std::size_t i = 3; i < sheet.rgba.size(); i += 4) sheet.rgba[i] = 255;
  // One picture at (left, baseline - its height), each of its pixels a zoom x zoom square; clear
  // pixels keep the grey.
  const auto place = [&sheet](const Bitmap& icon, int left, int baseline, int scale) {
    for (int y = 0; y < icon.height * scale; ++y) {
      for (int x = 0; x < icon.width * scale; ++x) {
        const std::uint8_t* from =
            &icon.rgba[(static_cast<std::size_t>(y / scale) * icon.width + x / scale) * 4];
        if (from[3] == 0) continue;
        const std::size_t at =
            (static_cast<std::size_t>(baseline - icon.height * scale + y) * sheet.width + left + x) * 4;
        std::copy(from, from + 4, &sheet.rgba[at]);
      }
    }
  };
  int left = gap;
  for (const int size : iconSizes) {
    place(iconBitmap(size), left, gap + 256, 1);
    left += size + gap;
  }
  left = gap;
  for (const int size : enlarged) {
    place(iconBitmap(size), left, height - gap, zoom);
    left += size * zoom + gap;
  }
  return sheet;
}

std::string iconSvg() {
  const std::span<const std::string_view> rows = icon64;
  const std::string side = std::to_string(rows.size());
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 " +
                    side + " " + side + "\" shape-rendering=\"crispEdges\">\n";
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size();) {
      std::size_t end = x + 1;
      while (end < rows[y].size() && rows[y][end] == rows[y][x]) ++end;
      if (const int colour = iconColour(rows[y][x]); colour >= 0) {
        out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(end - x) + "\" height=\"1\" fill=\"" + pcColour(colour) + "\"/>\n";
      }
      x = end;
    }
  }
  return out + "</svg>\n";
}

}  // namespace nova::pictures
