// What the page is sent at a present: the cells that changed since the last one, in order of
// index, two words each, and a row whose cells moved one to the left (the title's credits) as
// one shift instead of a cell for each that moved. Pure, so the tests run it natively.
//
// A changed cell: its index (bits 0-10), foreground (11-14), background (15-17), blink flag
// (18) and byte (24-31), then its glyph, a Unicode code point. A shift: its first cell's index
// with bit 19 set, then its last cell's index; cells first..last-1 take what cells
// first+1..last showed, colours and blink flag included. The cells of its row that change
// after it (its last one always) follow it. web/cells.js reads them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen.h"

namespace nova {

class ScreenChanges {
 public:
  static constexpr std::uint32_t shiftFlag = 1U << 19;
  // Changed cells in a row below this are sent as they are.
  static constexpr int shiftAtLeast = 8;

  // The words that bring the page from the screen last given here to `screen`: every cell
  // the first time.
  const std::vector<std::uint32_t>& since(const Screen& screen);

 private:
  void row(const Screen& screen, int row);
  void cell(std::size_t index, const Cell& cell);

  std::array<Cell, Screen::rows * Screen::cols> shown_{};
  bool shownOnce_ = false;
  std::uint64_t shownVersion_ = 0;
  std::vector<std::uint32_t> words_;
};

}  // namespace nova
