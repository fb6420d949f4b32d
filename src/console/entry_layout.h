// Where the characters of one typed entry stand on the screen, and drawing them there. The
// entry is laid out from where "? " left the cursor by the screen's own writing rules, so a
// row that ends at column 80 leaves the cursor at column 81, and an entry on row 25 stays
// there until it wraps. Rows 1-24 move up as the screen scrolls; row 25 never moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nova {

class Screen;

class EntryLayout {
 public:
  // The entry starts at the screen's cursor.
  explicit EntryLayout(Screen& screen);

  // Shows `entry` over the one shown before, from the first character that differs; what
  // the new entry no longer covers is blanked.
  void show(const std::string& entry);
  // The screen's cursor to the entry's cursor `index` (0 to the length of the entry shown):
  // in front of the character under it, or just behind the last one at the end.
  void placeCursor(std::size_t index);

 private:
  struct Place {
    int row, col;  // a row below 1 has scrolled off the top
  };
  Place writingPlaceOf(std::size_t index) const;
  void followScrolls();

  Screen& screen_;
  Place origin_;
  std::vector<Place> laidOut_;  // the cell of every character written so far, by index
  std::uint64_t scrolls_;
  std::string shown_;
};

}  // namespace nova
