// The 25x80 character screen: cells, cursor and current colours, and the writing,
// line-end, scrolling and clearing rules. The terminal only ever copies cells out.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace nova {

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t fg = 7;  // 0-15
  std::uint8_t bg = 0;  // 0-7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int rows = 25;
  static constexpr int cols = 80;
  static constexpr int viewportRows = 24;

  // 1-based; out-of-range positions read as a blank cell.
  Cell cell(int row, int col) const {
    if (row < 1 || row > rows || col < 1 || col > cols) return Cell{};
    return cells_[static_cast<std::size_t>(row - 1) * cols + static_cast<std::size_t>(col - 1)];
  }
  // The 80 cells of one row, 1-25, for views that copy a row at a time.
  const Cell* rowCells(int row) const { return &cells_[static_cast<std::size_t>(row - 1) * cols]; }
  // The characters of one row, 80 of them.
  std::string rowText(int row) const;

  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }  // 1-81
  int foreground() const { return fg_; }        // 0-31
  int background() const { return bg_; }        // 0-15
  int border() const { return border_; }        // 0-15

  // Callers check ranges; these only store.
  void setForeground(int fg) { fg_ = fg; }
  void setBackground(int bg) { bg_ = bg; }
  void setBorder(int border);
  void moveCursor(int row, int col);

  // Writing one character: a pending line end first, then the cell, then the column.
  void writeChar(unsigned char ch);
  void writeText(std::string_view text);
  // One row down; rows 1-24 scroll up from rows 24 and 25, row 25 never moves.
  void lineEnd();
  // All 25 rows blank in the current colours, cursor home.
  void clear();

  // Bumped on every change, so a view can tell whether it has anything to copy.
  std::uint64_t version() const { return version_; }
  // How many times rows 1-24 have scrolled; the line editor follows its entry with it.
  std::uint64_t scrollCount() const { return scrolls_; }

 private:
  Cell blankCell() const;
  Cell& at(int row, int col) { return cells_[(row - 1) * cols + (col - 1)]; }

  std::array<Cell, rows * cols> cells_{};
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  int border_ = 0;
  std::uint64_t version_ = 0;
  std::uint64_t scrolls_ = 0;
};

}  // namespace nova
