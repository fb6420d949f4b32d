#include "tools/pictures/icon.h"

#include <algorithm>
#include <cmath>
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

// Serves 22, 24 and 48 px. The outermost rows and columns must stay clear, because the 22 px icon
// leaves them out. The type fixes the number of rows but not their length: a row shorter than 24
// letters would be read past its end in iconBitmap.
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

// Used for 32 px only and never scaled, so a change here touches no other size.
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

// Serves 64, 128 and 256 px and the SVG, so a letter changed here changes all four. Case counts:
// 'w' and 'b' are other colours than 'W' and 'B'. The clear margin of 2 grows with the scale, to 4
// at 128 px and 8 at 256.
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

// ---- The large sizes, drawn at their own pixels ------------------------------------------
// At 128 and 256 px the icon is drawn from shapes rather than scaled from a design: the same
// ship, frame, ground and stars, with what these sizes have room for: the hull's outline,
// shaded edge, panel seam and rivets, round portholes with their rim, glass and glint, the
// door's frame and handle, struts and pads on the legs, the destination planet lit from one
// side, and stars of three sizes. Shapes are in units of a 256-unit square and each pixel takes
// the colour of the shape its centre falls in, the last drawn winning: whole pixels of the
// game's colours, sharp at either size.

struct Point {
  double x, y;
};

bool inRect(Point p, double left, double top, double right, double bottom) {
  return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

bool inCircle(Point p, double cx, double cy, double r) {
  return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) < r * r;
}

// A rectangle with its corners rounded to radius r.
bool inRoundedRect(Point p, double left, double top, double right, double bottom, double r) {
  if (!inRect(p, left, top, right, bottom)) return false;
  const double cx = std::clamp(p.x, left + r, right - r), cy = std::clamp(p.y, top + r, bottom - r);
  return inCircle(p, cx, cy, r);
}

// The band between two rows whose left and right edges run straight from the top's to the
// bottom's.
bool inTrapezoid(Point p, double top, double bottom, double topLeft, double topRight, double bottomLeft,
                 double bottomRight) {
  if (p.y < top || p.y >= bottom) return false;
  const double t = (p.y - top) / (bottom - top);
  return p.x >= topLeft + t * (bottomLeft - topLeft) && p.x < topRight + t * (bottomRight - topRight);
}

// Within half of `width` of the segment from a to b.
bool onSegment(Point p, Point a, Point b, double width) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return ex * ex + ey * ey < width * width / 4;
}

// The hull: rounded above, tapering to the keel below.
bool inHull(Point p) {
  return (p.y < 150 && inRoundedRect(p, 20, 88, 236, 200, 24)) || inTrapezoid(p, 150, 184, 20, 236, 56, 200);
}

constexpr std::array<double, 4> portholeX = {62, 98, 158, 194};
constexpr double portholeY = 126, portholeR = 14;
constexpr std::array<double, 3> stackX = {68, 128, 188};

// The PC colour of the drawn icon at a point of the 256-unit square, or -1 for clear. `fine`
// (256 px) adds what is smaller than a pixel at 128 px: the rivets and the faintest stars.
int drawnColour(Point p, bool fine) {
  using namespace palette;
  if (!inRect(p, 8, 8, 248, 248)) return -1;  // the clear margin
  if (!inRect(p, 16, 16, 240, 240)) {
    // The screen's cyan border, lit along its inner top and left edges.
    const bool inner = inRect(p, 14, 14, 242, 242);
    return inner && (p.y < 16 || p.x < 16) && p.x < 240 && p.y < 240 ? lightCyan : cyan;
  }

  // The ship, front to back: the door, the portholes, the hull, the stacks, the legs.
  const bool door = inRect(p, 114, 110, 142, 184);
  const bool doorFrame = inRect(p, 110, 106, 146, 184);
  if (door) {
    if (inRect(p, 132, 140, 138, 148)) return yellow;  // the handle
    return black;
  }
  if (doorFrame) return brown;
  for (const double x : portholeX) {
    if (!inCircle(p, x, portholeY, portholeR)) continue;
    if (!inCircle(p, x, portholeY, portholeR - 3)) return brown;          // the rim
    if (inCircle(p, x - 4, portholeY - 4, fine ? 3 : 3.5)) return white;  // the glint
    return p.y > portholeY + 3 ? blue : lightCyan;
  }
  if (inHull(p)) {
    // The outline and the shaded lower edge, in the brown the design uses for the hull's shade.
    const double edge = fine ? 2.5 : 3;
    if (!inHull({p.x - edge, p.y}) || !inHull({p.x + edge, p.y}) || !inHull({p.x, p.y - edge}) ||
        !inHull({p.x, p.y + edge + 4}))
      return brown;
    if (inRect(p, 20, 160, 236, 164)) return brown;  // the seam above the keel
    if (fine) {
      for (double x = 44; x < 220; x += 16) {
        if (inCircle(p, x, 100, 2) || inCircle(p, x, 172, 2)) return brown;  // rivets
      }
    }
    return yellow;
  }
  for (const double x : stackX) {
    if (inRect(p, x - 20, 66, x + 20, 76)) return yellow;  // the cap
    if (inRect(p, x - 20, 76, x + 20, 80)) return brown;   // its band
    if (inRect(p, x - 10, 80, x + 10, 92)) return yellow;  // the neck
  }
  for (const int side : {-1, 1}) {
    const auto at = [side](double x, double y) { return Point{128 + side * (x - 128), y}; };
    // The pad, its shaded underside, the leg and its strut.
    const double padLeft = std::min(at(18, 0).x, at(78, 0).x), padRight = std::max(at(18, 0).x, at(78, 0).x);
    if (inRect(p, padLeft, 200, padRight, 209)) return yellow;
    if (inRect(p, padLeft, 209, padRight, 212)) return brown;
    if (onSegment(p, at(72, 178), at(46, 202), 16)) return yellow;
    if (onSegment(p, at(100, 182), at(62, 202), 6)) return brown;
  }

  // The ground the ship stands on, pebbles under it.
  if (inRect(p, 16, 212, 240, 220)) return brown;
  if (p.y >= 220) {
    constexpr std::array<Point, 7> pebbles = {
        {{36, 228}, {70, 233}, {104, 226}, {150, 231}, {182, 227}, {214, 234}, {126, 236}}};
    for (const Point pebble : pebbles) {
      if (inCircle(p, pebble.x, pebble.y, 2.5)) return grey;
    }
    return black;
  }

  // The planet the supplies are for, lit from the upper right, with two craters.
  if (inCircle(p, 58, 52, 24)) {
    if (inCircle(p, 50, 60, 4) || inCircle(p, 62, 42, 3)) return blue;
    return inCircle(p, 66, 44, 24) ? lightBlue : blue;
  }
  // Stars: bright ones as small crosses, others as dots.
  constexpr std::array<Point, 4> bright = {{{208, 34}, {150, 50}, {36, 150}, {224, 120}}};
  for (const Point star : bright) {
    if (onSegment(p, {star.x - 5, star.y}, {star.x + 5, star.y}, 2) ||
        onSegment(p, {star.x, star.y - 5}, {star.x, star.y + 5}, 2))
      return white;
  }
  constexpr std::array<Point, 6> dim = {{{104, 30}, {180, 58}, {232, 72}, {120, 44}, {30, 96}, {196, 24}}};
  for (const Point star : dim) {
    if (inRect(p, star.x - 1.5, star.y - 1.5, star.x + 1.5, star.y + 1.5)) return lightGrey;
  }
  if (fine) {
    constexpr std::array<Point, 6> faint = {{{90, 62}, {166, 30}, {222, 50}, {26, 40}, {44, 120}, {230, 96}}};
    for (const Point star : faint) {
      if (inRect(p, star.x - 1, star.y - 1, star.x + 1, star.y + 1)) return grey;
    }
  }
  return black;
}

}  // namespace

// Both iconBitmap and iconSvg test for a negative result, not for zero, because black is PC colour
// 0 and has to be painted.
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
    // A mistyped letter stops the drawing instead of leaving a hole in it.
    default: throw std::invalid_argument(std::string("icon: no colour for '") + letter + "'");
  }
}

bool drawnAtSize(int size) { return size == 128 || size == 256; }

IconDesignUse iconDesignFor(int size) {
  switch (size) {
    case 16: return {icon16, 1, 0};
    case 22: return {icon24, 1, 1};
    case 24: return {icon24, 1, 0};
    case 32: return {icon32, 1, 0};
    case 48: return {icon24, 2, 0};
    case 64: return {icon64, 1, 0};
    default: throw std::invalid_argument("icon: no design for " + std::to_string(size) + " px");
  }
}

Bitmap iconBitmap(int size) {
  Bitmap bitmap{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 0)};
  const bool drawn = drawnAtSize(size);
  const IconDesignUse use = drawn ? IconDesignUse{} : iconDesignFor(size);
  const double unit = 256.0 / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int colour = -1;
      if (drawn) {
        colour = drawnColour({(x + 0.5) * unit, (y + 0.5) * unit}, size >= 256);
      } else {
        const std::string_view row = use.rows[static_cast<std::size_t>(y / use.scale + use.crop)];
        colour = iconColour(row[static_cast<std::size_t>(x / use.scale + use.crop)]);
      }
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
  // Each picture brings the gap to its right, and the gap added in width is the left margin. The
  // top row comes to 590 + 8 * 16 = 718. With zoom 6 the lower row is 120 * 6 + 4 * 16 = 784 and
  // decides the width, 800; with zoom 5 it is 664 and the top row decides.
  for (const int size : iconSizes) top += size + gap;
  for (const int size : enlarged) bottom += size * zoom + gap;
  // 256 and 48 are the tallest pictures of the two rows, so a taller one in either list must
  // change the height too.
  const int width = std::max(top, bottom) + gap, height = gap + 256 + gap + 48 * zoom + gap;
  Bitmap sheet{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0xd0)};
  // The fill gave alpha 0xd0 as well; this makes the background opaque.
  for (std::size_t i = 3; i < sheet.rgba.size(); i += 4) sheet.rgba[i] = 255;
  // One picture at (left, baseline - its height), each of its pixels a zoom x zoom square; clear
  // pixels keep the grey.
  const auto place = [&sheet](const Bitmap& icon, int left, int baseline, int scale) {
    for (int y = 0; y < icon.height * scale; ++y) {
      for (int x = 0; x < icon.width * scale; ++x) {
        const std::uint8_t* from =
            &icon.rgba[(static_cast<std::size_t>(y / scale) * icon.width + x / scale) * 4];
        // iconBitmap writes alpha as 0 or 255 and nothing between, so skipping is enough and no
        // blending is needed.
        if (from[3] == 0) continue;
        // The baseline is the row just below the picture: 48 px at zoom 6 is 288 high, and on
        // baseline 576 it fills rows 288 to 575. Nothing is clipped, so the width and height
        // worked out above must leave room for every picture.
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
  // One number serves for both sides of the viewBox, so the grid must be square. With 64 units
  // across 256 px a letter is 4 px wide, and crispEdges asks the renderer for hard edges rather
  // than smoothed ones.
  const std::string side = std::to_string(rows.size());
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 " +
                    side + " " + side + "\" shape-rendering=\"crispEdges\">\n";
  for (std::size_t y = 0; y < rows.size(); ++y) {
    // No step in the loop header: x jumps to the end of each run. In row 2, two clear letters give
    // nothing, then 60 of 'C' give one rectangle at x 2 with width 60.
    for (std::size_t x = 0; x < rows[y].size();) {
      std::size_t end = x + 1;
      while (end < rows[y].size() && rows[y][end] == rows[y][x]) ++end;
      if (const int colour = iconColour(rows[y][x]); colour >= 0) {
        out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(end - x) + "\" height=\"1\" fill=\"" + pcColour(colour) + "\"/>\n";
      }
      // Stands outside the if because clear runs must move on too, or the loop would stay on the
      // first ' ' for ever.
      x = end;
    }
  }
  return out + "</svg>\n";
}

}  // namespace nova::pictures
