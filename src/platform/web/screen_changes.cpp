/*
 * Works out the words that bring the page up to date, by comparing each row with shown_, a copy of
 * what the page shows once it has applied the words sent so far. A row that differs is first tried
 * as a shift to the left, and what still differs goes out cell by cell. shown_ changes in step
 * with the words, so a list that is skipped or applied twice leaves page and copy apart.
 */
#include "platform/web/screen_changes.h"

#include <algorithm>
#include <cstddef>

#include "platform/cp437.h"

namespace nova {

namespace {

constexpr auto cols = static_cast<std::size_t>(Screen::cols);

}  // namespace

const std::vector<std::uint32_t>& ScreenChanges::since(const Screen& screen) {
  words_.clear();
  if (shownOnce_ && screen.version() == shownVersion_) return words_;
  for (int r = 1; r <= Screen::rows; ++r) {
    const Cell* now = screen.rowCells(r);
    const Cell* was = &shown_[static_cast<std::size_t>(r - 1) * cols];
    if (shownOnce_ && std::equal(now, now + cols, was)) continue;
    row(screen, r);
  }
  shownVersion_ = screen.version();
  shownOnce_ = true;
  return words_;
}

void ScreenChanges::row(const Screen& screen, int r) {
  const Cell* now = screen.rowCells(r);
  Cell* was = &shown_[static_cast<std::size_t>(r - 1) * cols];
  const std::size_t base = static_cast<std::size_t>(r - 1) * cols;
  std::size_t first = cols;
  std::size_t last = 0;
  int changed = 0;
  for (std::size_t c = 0; c < cols; ++c) {
    if (shownOnce_ && now[c] == was[c]) continue;
    first = std::min(first, c);
    last = c;
    ++changed;
  }
  // A shift needs every cell from the first change to the one before the last to show what
  // its right neighbour showed; the last is then sent as it is.
  bool shifts = shownOnce_ && changed >= shiftAtLeast;
  for (std::size_t c = first; shifts && c < last; ++c) shifts = now[c] == was[c + 1];
  if (shifts) {
    words_.push_back(static_cast<std::uint32_t>(base + first) | shiftFlag);
    words_.push_back(static_cast<std::uint32_t>(base + last));
    // The copy is shifted just as the page will shift its cells, so the loop below sends only
    // those that still differ.
    std::copy(was + first + 1, was + last + 1, was + first);
  }
  for (std::size_t c = first; c <= last; ++c) {
    if (shownOnce_ && now[c] == was[c]) continue;
    was[c] = now[c];
    cell(base + c, now[c]);
  }
}

void ScreenChanges::cell(std::size_t index, const Cell& cell) {
  // The masks keep the colours from spilling into the next field: fg 7 adds 14336 and bg 1 adds
  // 32768.
  words_.push_back(static_cast<std::uint32_t>(index) | static_cast<std::uint32_t>(cell.fg & 15) << 11 |
                   static_cast<std::uint32_t>(cell.bg & 7) << 15 | (cell.blink ? 1U : 0U) << 18 |
                   static_cast<std::uint32_t>(cell.ch) << 24);
  words_.push_back(static_cast<std::uint32_t>(cp437::toUnicode(cell.ch)));
}

}  // namespace nova
