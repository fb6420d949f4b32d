/*
 * Turns a block of screen cells into SVG text by appending to one string. The whole-screen entry
 * point copies the cells into a grid, works out a canvas with a margin, and hands both to the grid
 * writer. That writer paints in layers, since later SVG elements cover earlier ones: canvas,
 * common background, differing background runs, then glyphs. Colours are masked to 0-15 wherever
 * they index a table, and nothing is kept between calls, so equal cells give equal bytes.
 */
#include "tools/pictures/screen_svg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "platform/cp437.h"
#include "platform/palette_rgb.h"

namespace nova::pictures {

namespace {

// The glyph of a cell as text content of an XML element.
void appendGlyph(std::string& out, const Cell& cell) {
  switch (cell.ch) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default: out += cp437::toUtf8(cell.ch);
  }
}

char32_t glyphOf(const Cell& cell) { return cp437::toUnicode(cell.ch); }
// A cell that shows nothing but its background, whatever its foreground.
bool isBlank(const Cell& cell) {
  // Code page 437 has a second blank, byte 255, which becomes the no-break space; testing for the
  // plain space alone would give such cells text elements of their own.
  const char32_t g = glyphOf(cell);
  return g == U' ' || g == U'\u00A0';
}

void appendRect(std::string& out, int x, int y, int width, int height, int colour) {
  out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" + pcColour(colour) +
         "\"/>\n";
}

// The background most cells have: painted once under the whole grid, so that only the
// cells that differ need rectangles of their own.
int commonBackground(const CellGrid& grid) {
  std::array<int, 16> counts{};
  for (const Cell& cell : grid.cells) ++counts[cell.bg & 15];
  int best = 0;
  for (int bg = 1; bg < 16; ++bg) {
    // The strict comparison lets the lowest colour number win a tie, which keeps the output
    // stable; an empty grid yields 0.
    if (counts[bg] > counts[best]) best = bg;
  }
  return best;
}

void appendBackgrounds(std::string& out, const CellGrid& grid, const Canvas& canvas) {
  const int common = commonBackground(grid);
  appendRect(out, canvas.left, canvas.top, grid.cols * cellWidth, grid.rows * cellHeight, common);
  for (int row = 0; row < grid.rows; ++row) {
    for (int col = 0; col < grid.cols;) {
      // Starting the end one past the current cell makes every pass advance, even for a run of one
      // cell.
      const int bg = grid.at(row, col).bg & 15;
      int end = col + 1;
      while (end < grid.cols && (grid.at(row, end).bg & 15) == bg) ++end;
      if (bg != common) {
        appendRect(out, canvas.left + col * cellWidth, canvas.top + row * cellHeight, (end - col) * cellWidth,
                   cellHeight, bg);
      }
      col = end;
    }
  }
}

// Runs of characters of one colour; blanks inside a run ride along with it.
void appendTexts(std::string& out, const CellGrid& grid, const Canvas& canvas) {
  for (int row = 0; row < grid.rows; ++row) {
    int col = 0;
    while (true) {
      while (col < grid.cols && isBlank(grid.at(row, col))) ++col;
      if (col == grid.cols) break;
      const int fg = grid.at(row, col).fg & 15;
      int last = col;
      // Only a visible glyph moves the end of the run, so trailing blanks are dropped and a
      // blank's own foreground never splits it. With "? 12" from screen column 24, col is 23 and
      // last becomes 26: length 4, textLength 40.
      for (int next = col + 1; next < grid.cols; ++next) {
        const Cell& cell = grid.at(row, next);
        if (isBlank(cell)) continue;
        if ((cell.fg & 15) != fg) break;
        last = next;
      }
      const int length = last - col + 1;
      out += "<text x=\"" + std::to_string(canvas.left + col * cellWidth) + "\" y=\"" +
             std::to_string(canvas.top + row * cellHeight + baseline) + "\" fill=\"" + pcColour(fg) + "\"";
      if (length > 1) out += " textLength=\"" + std::to_string(length * cellWidth) + "\"";
      out += ">";
      for (int c = col; c <= last; ++c) appendGlyph(out, grid.at(row, c));
      out += "</text>\n";
      col = last + 1;
    }
  }
}

}  // namespace

std::string pcColour(int colour) {
  // Room for '#', six hex digits and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", terminal_palette::pcRgb[static_cast<std::size_t>(colour & 15)]);
  return text;
}

std::string gridSvg(const CellGrid& grid, const Canvas& canvas) {
  const std::string w = std::to_string(canvas.width), h = std::to_string(canvas.height);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                    "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"DejaVu Sans Mono, monospace\"" +
                    " font-size=\"" + std::to_string(fontSize) + "\"";
  out += " xml:space=\"preserve\">\n";
  // Crisp edges apply to the rectangles alone, so neighbouring ones meet without blended seams
  // while glyphs stay smooth.
  out += "<g shape-rendering=\"crispEdges\">\n";
  appendRect(out, 0, 0, canvas.width, canvas.height, canvas.backdrop);
  appendBackgrounds(out, grid, canvas);
  out += "</g>\n<g>\n";
  appendTexts(out, grid, canvas);
  out += "</g>\n</svg>\n";
  return out;
}

CellGrid cellsOf(const Screen& screen, int firstRow, int lastRow, int firstCol, int lastCol) {
  // Both bounds are inclusive, hence the + 1. The screen counts from 1 but the grid from 0, so the
  // cell at (firstRow, firstCol) becomes at(0, 0).
  CellGrid grid{lastRow - firstRow + 1, lastCol - firstCol + 1, {}};
  grid.cells.reserve(static_cast<std::size_t>(grid.rows * grid.cols));
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = firstCol; col <= lastCol; ++col) grid.cells.push_back(screen.cell(row, col));
  }
  return grid;
}

std::string screenSvg(const Screen& screen, int border) {
  constexpr int margin = cellHeight / 2;
  const CellGrid grid = cellsOf(screen, 1, Screen::rows, 1, Screen::cols);
  // For 80x25 cells this gives 80 * 10 + 20 = 820 by 25 * 20 + 20 = 520 units.
  const int width = grid.cols * cellWidth + 2 * margin, height = grid.rows * cellHeight + 2 * margin;
  return gridSvg(grid, {width, height, margin, margin, border});
}

}  // namespace nova::pictures
