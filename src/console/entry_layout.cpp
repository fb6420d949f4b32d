#include "console/entry_layout.h"

#include <algorithm>

#include "console/screen.h"

namespace nova {

EntryLayout::EntryLayout(Screen& screen)
    : screen_(screen), origin_{screen.cursorRow(), screen.cursorCol()}, scrolls_(screen.scrollCount()) {}

void EntryLayout::followScrolls() {
  const auto by = static_cast<int>(screen_.scrollCount() - scrolls_);
  scrolls_ = screen_.scrollCount();
  if (by == 0) return;
  auto shift = [by](Place& place) {
    if (place.row <= Screen::viewportRows) place.row -= by;
  };
  shift(origin_);
  for (Place& place : laidOut_) shift(place);
}

// Where writing the character at `index` starts: its own cell once it has been laid out,
// otherwise just behind the character before it (possibly column 81).
EntryLayout::Place EntryLayout::writingPlaceOf(std::size_t index) const {
  if (index < laidOut_.size()) return laidOut_[index];
  if (index == 0) return origin_;
  return Place{laidOut_[index - 1].row, laidOut_[index - 1].col + 1};
}

void EntryLayout::show(const std::string& entry) {
  std::size_t first = 0;
  while (first < shown_.size() && first < entry.size() && shown_[first] == entry[first]) ++first;
  const std::size_t last = std::max(shown_.size(), entry.size());
  for (std::size_t i = first; i < last; ++i) {
    const Place place = writingPlaceOf(i);
    if (place.row < 1) continue;
    screen_.moveCursor(place.row, place.col);
    screen_.writeChar(static_cast<unsigned char>(i < entry.size() ? entry[i] : ' '));
    if (i >= laidOut_.size()) {
      // The screen may have scrolled to make room for it.
      followScrolls();
      laidOut_.push_back({screen_.cursorRow(), screen_.cursorCol() - 1});
    }
  }
  shown_ = entry;
}

void EntryLayout::placeCursor(std::size_t index) {
  // At the end the cursor stands behind the last character whatever was laid out past it
  // before, so that an entry that fills its row to column 80 keeps the cursor on that row.
  Place place{};
  if (index < shown_.size())
    place = laidOut_[index];
  else if (index == 0)
    place = origin_;
  else
    place = Place{laidOut_[index - 1].row, laidOut_[index - 1].col + 1};
  if (place.row >= 1) screen_.moveCursor(place.row, place.col);
}

}  // namespace nova
