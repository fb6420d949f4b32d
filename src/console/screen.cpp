/*
 * Writes characters into the cell grid in the current colours, moving the cursor, scrolling, and
 * counting changes in version_ for the views.
 */
#include "console/screen.h"

#include <algorithm>

namespace nova {

std::string Screen::rowText(int row) const {
  std::string text;
  text.reserve(cols);
  for (int col = 1; col <= cols; ++col) text.push_back(static_cast<char>(cell(row, col).ch));
  return text;
}

Cell Screen::blankCell() const {
  // Foregrounds 16-31 are 0-15 with blink: 20 is stored as 4, blinking.
  return Cell{' ', static_cast<std::uint8_t>(fg_ & 15), static_cast<std::uint8_t>(bg_ & 7), fg_ >= 16};
}

void Screen::setBorder(int border) {
  if (border != border_) ++version_;
  border_ = border;
}

void Screen::moveCursor(int row, int col) {
  cursorRow_ = row;
  cursorCol_ = col;
  ++version_;
}

void Screen::writeChar(unsigned char ch) {
  // Column 81 means a full row. The line end waits for the next character, so filling column 80 of
  // row 24 does not scroll yet.
  if (cursorCol_ > cols) lineEnd();
  Cell c = blankCell();
  c.ch = ch;
  at(cursorRow_, cursorCol_) = c;
  ++cursorCol_;
  ++version_;
}

void Screen::writeText(std::string_view text) {
  for (char ch : text) writeChar(static_cast<unsigned char>(ch));
}

void Screen::lineEnd() {
  if (cursorRow_ >= viewportRows) {
    // The ranges overlap; a forward copy is right because the target starts first.
    std::copy(cells_.begin() + cols, cells_.begin() + viewportRows * cols, cells_.begin());
    std::fill(cells_.begin() + (viewportRows - 1) * cols, cells_.begin() + viewportRows * cols, blankCell());
    cursorRow_ = viewportRows;
    ++scrolls_;
  } else {
    ++cursorRow_;
  }
  cursorCol_ = 1;
  ++version_;
}

void Screen::clear() {
  cells_.fill(blankCell());
  cursorRow_ = 1;
  cursorCol_ = 1;
  ++version_;
}

}  // namespace nova
