// Pictures of the screen model as SVG: each cell's background, its code page 437 character as
// the Unicode glyph in its foreground colour, on the colours of the 256-colour terminal, with
// the border colour as a margin. Pure: cells in, SVG text out, the same bytes every time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"

namespace nova::pictures {

// Sizes in SVG user units. A cell is twice as high as it is wide, like the PC's 80x25.
inline constexpr int cellWidth = 10;
inline constexpr int cellHeight = 20;
inline constexpr int fontSize = 16;
// From a cell's top to the text's baseline, so that the glyphs sit in the middle of the cell.
inline constexpr int baseline = 15;

// "#rrggbb" of PC text colour 0-15 as the 256-colour terminal shows it.
std::string pcColour(int colour);

// A rectangle of cells, row by row.
struct CellGrid {
  int rows = 0;
  int cols = 0;
  std::vector<Cell> cells;
  const Cell& at(int row, int col) const { return cells[static_cast<std::size_t>(row * cols + col)]; }
};

// Where the cells stand: a canvas of `width` x `height` units filled with PC colour
// `backdrop`, the cells' top-left corner at (left, top).
struct Canvas {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  int backdrop = 0;
};

// The grid on its canvas. Runs of cells with the same background share one rectangle and runs
// of characters in the same colour one text element, placed at its first cell and stretched
// to its cells' width, so a blank never collapses and columns stay exact in any monospace font.
// Blinking cells show as in their visible phase; no cursor is drawn.
std::string gridSvg(const CellGrid& grid, const Canvas& canvas);

// The whole 80x25 screen, row 25 too, with half a cell's height of `border` colour around it.
std::string screenSvg(const Screen& screen, int border);

// The cells of rows `firstRow`..`lastRow` and columns `firstCol`..`lastCol` (1-based) of a screen.
CellGrid cellsOf(const Screen& screen, int firstRow, int lastRow, int firstCol, int lastCol);

}  // namespace nova::pictures
