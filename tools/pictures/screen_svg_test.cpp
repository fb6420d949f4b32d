// The SVG pictures of the screen model: the terminal's colours, where each cell's background
// and character land, how runs are grouped, and the text escaped and kept whole.
#include "tools/pictures/screen_svg.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace nova::pictures {
namespace {

struct Text {
  int x, y;
  std::string fill;
  int length;  // 0 when the element has no textLength
  std::string content;
};
struct Rect {
  int x, y, width, height;
  std::string fill;
};

// The value of attribute `name` in the tag `tag`, or "" when the tag has none.
std::string attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const auto start = tag.find(key);
  if (start == std::string_view::npos) return "";
  const auto from = start + key.size();
  return std::string(tag.substr(from, tag.find('"', from) - from));
}
int number(std::string_view tag, std::string_view name) {
  const std::string value = attribute(tag, name);
  return value.empty() ? 0 : std::stoi(value);
}

// Every element `<name .../>` or `<name ...>content</name>` of the picture, in order.
template <typename Each>
void forEach(const std::string& svg, std::string_view name, Each each) {
  const std::string open = "<" + std::string(name) + " ", close = "</" + std::string(name) + ">";
  for (auto at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const auto tagEnd = svg.find('>', at);
    const std::string_view tag(svg.data() + at, tagEnd - at);
    std::string content;
    if (svg[tagEnd - 1] != '/') content = svg.substr(tagEnd + 1, svg.find(close, tagEnd) - tagEnd - 1);
    each(tag, content);
  }
}

std::vector<Text> textsOf(const std::string& svg) {
  std::vector<Text> texts;
  forEach(svg, "text", [&](std::string_view tag, const std::string& content) {
    texts.push_back(
        {number(tag, "x"), number(tag, "y"), attribute(tag, "fill"), number(tag, "textLength"), content});
  });
  return texts;
}

std::vector<Rect> rectsOf(const std::string& svg) {
  std::vector<Rect> rects;
  forEach(svg, "rect", [&](std::string_view tag, const std::string&) {
    rects.push_back({number(tag, "x"), number(tag, "y"), number(tag, "width"), number(tag, "height"),
                     attribute(tag, "fill")});
  });
  return rects;
}

// Screen column and row (1-based) to the SVG position of the cell's text, with the margin.
constexpr int margin = cellHeight / 2;
int xOf(int col) { return margin + (col - 1) * cellWidth; }
int yOf(int row) { return margin + (row - 1) * cellHeight + baseline; }

void write(Screen& screen, int row, int col, std::string_view text, int fg, int bg = 0) {
  screen.setForeground(fg);
  screen.setBackground(bg);
  screen.moveCursor(row, col);
  screen.writeText(text);
}

TEST(ScreenSvgPalette, PcColoursAreTheTerminalContractsOwn) {
  const char* expected[16] = {"#000000", "#0000af", "#00af00", "#00afaf", "#af0000", "#af00af",
                              "#af5f00", "#afafaf", "#5f5f5f", "#5f5fff", "#5fff5f", "#5fffff",
                              "#ff5f5f", "#ff5fff", "#ffff5f", "#ffffff"};
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(pcColour(colour), expected[colour]) << colour;
}

TEST(ScreenSvg, BorderFramesTheCellsAndEveryBackgroundRunHasItsRectangle) {
  Screen screen;
  write(screen, 1, 1, "ab", 7, 1);    // blue at the top-left corner
  write(screen, 12, 40, "  ", 7, 4);  // two red blanks in the middle
  write(screen, 25, 79, "zz", 7, 2);  // green at the end of row 25
  const auto rects = rectsOf(screenSvg(screen, 3));
  ASSERT_EQ(rects.size(), 5u);
  // The canvas in the border colour, then the screen in its common background.
  EXPECT_EQ(rects[0].width, 80 * cellWidth + 2 * margin);
  EXPECT_EQ(rects[0].height, 25 * cellHeight + 2 * margin);
  EXPECT_EQ(rects[0].fill, pcColour(3));
  EXPECT_EQ(rects[1].x, margin);
  EXPECT_EQ(rects[1].y, margin);
  EXPECT_EQ(rects[1].width, 80 * cellWidth);
  EXPECT_EQ(rects[1].height, 25 * cellHeight);
  EXPECT_EQ(rects[1].fill, pcColour(0));
  const struct { int row, col, cells, colour; } runs[] = {{1, 1, 2, 1}, {12, 40, 2, 4}, {25, 79, 2, 2}};
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    const Rect& r = rects[i + 2];
    SCOPED_TRACE("run " + std::to_string(i));
    EXPECT_EQ(r.x, xOf(runs[i].col));
    EXPECT_EQ(r.y, margin + (runs[i].row - 1) * cellHeight);
    EXPECT_EQ(r.width, runs[i].cells * cellWidth);
    EXPECT_EQ(r.height, cellHeight);
    EXPECT_EQ(r.fill, pcColour(runs[i].colour));
  }
}

TEST(ScreenSvg, RunsOfOneColourKeepTheirInnerBlanksAndSplitWhereTheColourChanges) {
  Screen screen;
  write(screen, 3, 10, "To  Engines", 14);
  write(screen, 3, 21, "   ", 9);  // blanks of another colour belong to no run
  write(screen, 3, 24, "?", 15);
  write(screen, 3, 26, "12", 15);
  write(screen, 25, 80, "x", 12);
  const std::string svg = screenSvg(screen, 0);
  const auto texts = textsOf(svg);
  ASSERT_EQ(texts.size(), 3u) << svg;
  EXPECT_EQ(texts[0].content, "To  Engines");
  EXPECT_EQ(texts[0].x, xOf(10));
  EXPECT_EQ(texts[0].y, yOf(3));
  EXPECT_EQ(texts[0].length, 11 * cellWidth);
  EXPECT_EQ(texts[0].fill, pcColour(14));
  EXPECT_EQ(texts[1].content, "? 12");
  EXPECT_EQ(texts[1].x, xOf(24));
  EXPECT_EQ(texts[1].length, 4 * cellWidth);
  EXPECT_EQ(texts[2].content, "x");
  EXPECT_EQ(texts[2].x, xOf(80));
  EXPECT_EQ(texts[2].y, yOf(25));
  EXPECT_EQ(texts[2].length, 0);
  // Blanks inside a run are kept as they are.
  EXPECT_NE(svg.find("xml:space=\"preserve\""), std::string::npos);
}

TEST(ScreenSvg, CharactersAreTheirCodePageGlyphsAndXmlIsEscaped) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"<&>\"'", "&lt;&amp;&gt;&quot;&apos;"},
      {"\xDB\xB0\xC9\xCD\xBB", "\u2588\u2591\u2554\u2550\u2557"},  // block, shade, double frame
      {"\x01\x03\x0E", "\u263A\u2665\u266B"},                      // the pictures of control codes
      {"\x80\xE1\xF8", "\u00C7\u00DF\u00B0"},
  };
  for (const auto& c : cases) {
    Screen screen;
    write(screen, 5, 5, c.bytes, 7);
    const auto texts = textsOf(screenSvg(screen, 0));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].content, c.shown);
    EXPECT_EQ(texts[0].length, static_cast<int>(c.bytes.size()) * cellWidth) << "one cell per byte";
  }
}

TEST(ScreenSvg, ByteZeroAndByte255ShowOnlyTheirBackground) {
  Screen screen;
  write(screen, 2, 2, std::string("\0\xFF", 2), 15, 5);
  const std::string svg = screenSvg(screen, 0);
  EXPECT_TRUE(textsOf(svg).empty());
  EXPECT_EQ(rectsOf(svg).size(), 3u);
}

TEST(ScreenSvg, BlinkingCellsShowTheirCharacterAndNoCursorIsDrawn) {
  Screen still, blinking;
  write(still, 7, 30, "Ready", 14);
  write(blinking, 7, 30, "Ready", 14 + 16);
  ASSERT_TRUE(blinking.cell(7, 30).blink);
  blinking.moveCursor(7, 30);
  still.moveCursor(7, 30);
  EXPECT_EQ(screenSvg(blinking, 0), screenSvg(still, 0));
}

}  // namespace
}  // namespace nova::pictures
