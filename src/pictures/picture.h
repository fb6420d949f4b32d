// Fixed text pictures: rows of coloured segments after an indent of blanks, drawn
// downwards from the cursor's row.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace nova {

class Console;

struct PictureSegment {
  int colour;
  std::string_view text;
};

struct PictureRow {
  static constexpr std::size_t maxSegments = 3;
  int indent;
  std::array<PictureSegment, maxSegments> segmentStore;
  std::size_t segmentCount;

  constexpr PictureRow(int indentBlanks, const PictureSegment& only)
      : indent(indentBlanks), segmentStore{only, {}, {}}, segmentCount(1) {}
  constexpr PictureRow(int indentBlanks, const PictureSegment& a, const PictureSegment& b,
                       const PictureSegment& c)
      : indent(indentBlanks), segmentStore{a, b, c}, segmentCount(3) {}
  constexpr std::span<const PictureSegment> segments() const { return {segmentStore.data(), segmentCount}; }
};

using Picture = std::span<const PictureRow>;

// For each row: the indent's blanks, each segment in its colour, a line end. Never
// clears or locates; leaves the last segment's colour in force.
void drawPicture(Console& console, Picture picture);

}  // namespace nova
