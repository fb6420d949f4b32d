// The destruction animation: its frames as data (the given ones, where stars and ship may
// stand in each, how the pieces move from frame to frame) and the animation played through
// the headless console (heading, every frame in its colours, the waits, the cursor).
#include "mission/destruction.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "game/screen_id.h"
#include "pictures/destruction_frames.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova::test {
namespace {

using Rows = DestructionFrame;

// Each row is 60 characters, one for each of screen columns 9 to 68, and the 17 rows are screen
// rows 5 to 21. Rows are compared as whole strings, so the blanks at the end count too.
const Rows givenStarField{
    R"( x    .        o      x    .       x        .     x      x  )",
    R"(          x        o          x      .   o      .     .     )",
    R"(.   o         .      .     .      o         .          x    )",
    R"(        O        .       O   .          x        O        o )",
    R"(  .  .       x     .            .    o        o     .   x   )",
    R"(        o       .     o   x  .           x       x          )",
    R"(o    x       o     x            x   .      .         O   .  )",
    R"(            .        .  O   .                 O    .        )",
    R"(  x   .  O       o            .     O     x      .     x   .)",
    R"(              .      x                .             o       )",
    R"(  .        x     x       o        .     .      . x         .)",
    R"(      O             x           O   x       o       .   O   )",
    R"(x    .      o  .         .   .        .                   x )",
    R"(  .     O       o       x      .           x     .  x   o   )",
    R"(         .         O         x       o          O           )",
    R"(   .   x     x    .      O       .    .  x          .     . )",
    R"( x  O      .          x   .   o     x         o        x    )",
};

// The hull hides the stars behind it, so a star of the star field may be missing here. Raw strings
// keep each backslash one character wide, and so the columns can be counted in the source.
const Rows givenIntactShip{
    R"( x    .        o      x    .       x        .     x      x  )",
    R"(          x        o          x      .   o      .    .      )",
    R"(.   o         .      .            o         .          x    )",
    R"(        O        .    __ O   __     __  x        O        o )",
    R"(  .  .       x     ___)(_____)(_____)(___     o     .   x   )",
    R"(        o       . /   ^^     ^^     ^^   \       x          )",
    R"(o    x       o   / __    __      __    __ \.         O   .  )",
    R"(            .   / /  \  /  \ __ /  \  /  \ \  O    .        )",
    R"(  x   .  O     (  \__/  \__/|  |\__/  \__/  )    .     x   .)",
    R"(              .(  =--=  =--=|  |=--=  =--=  )       o       )",
    R"(  .        x    \    __     |__|     __    /   . x         .)",
    R"(      O          \__/ /______________\ \__/ o       .   O   )",
    R"(x    .      o  .  _/_/   .            \_\_                x )",
    R"(  .     O       o(___)  x      .      (___)x     .  x   o   )",
    R"(         .         O         x       o          O           )",
    R"(   .   x     x    .      O       .    .  x          .     . )",
    R"( x  O      .          x   .   o     x     .   o        x    )",
};

// Pieces and stars share the rows here. An 'o' beside a piece, as in "o)", is still a star,
// because the tests tell the two apart by character alone.
const Rows givenMiddleOfBreakUp{
    R"( x    .        o      x    \_^^ )  x        .     x   _  x  )",
    R"(    __    x        o         \_/     .   o  __  .    / \    )",
    R"(.  /  \      __    __.     .      o        _)(__    (__ \   )",
    R"(  / __/ O   _)(_ ./  \_  O  <\_/\     ___  \^^ / O     \/ o )",
    R"(  \/ .      \^^/  \__ <     /___/    o)  \  \ (     .   x   )",
    R"(        o   / / .    \/   x  .        \__/\  \/  x          )",
    R"(o    x      \/     x            x   .    \ \         O   .  )",
    R"(            .   /\   .  O   .             \/  O    .     /\ )",
    R"(  /\  .  O     / /            .     O |\  x      ./\_  x \ ))",
    R"( (  \_        .\ \   x    __/|        |/ __/\    / =/     \))",
    R"( (  =/     x    \/       /--=|    .     /--=/  . \__>      .)",
    R"(  \_/ O            _/\   \__/   O   x   \   \       .   O   )",
    R"(x    .      __ .  /-= \  .   .        .  \___\      _/\   x )",
    R"(  .     O  / /  o \___/ x      .        __ x     . /-=/ o   )",
    R"(     _/\_./_/      O        /|__|\   o  \ \     O  > <_   /\)",
    R"(   . \__/  ___   /\__    O  \_____\   .  \_\_      \__/  <_/)",
    R"( x  O     (___) /____\x   .   o     x    (___)o        x    )",
};
// A frame's row 1 is screen row 5 and its column 1 is screen column 9.
constexpr int topRow = 5, leftCol = 9, bottomRow = 21, rightCol = 68;

// These four characters are reserved for stars. A ship piece drawn with one of them would be
// missed by every ship check and reported as a stray star or a wrong colour.
bool isStar(char c) { return c == '.' || c == 'o' || c == 'O' || c == 'x'; }
bool isShip(char c) { return c != ' ' && !isStar(c); }

// Takes screen coordinates, which must stay within rows 5 to 21 and columns 9 to 68, since they
// index the frame directly: row 6, column 62 reads frame[1][53].
char at(const DestructionFrame& frame, int row, int col) { return frame[row - topRow][col - leftCol]; }

// Row and column are screen coordinates, so they compare directly with the areas and positions the
// tests list.
struct Glyph {
  int row, col;
  char ch;
};

// Collects the glyphs row by row, left to right. A frame of stars alone gives an empty list, so a
// test that only loops over the result passes without checking anything.
std::vector<Glyph> shipGlyphs(const DestructionFrame& frame) {
  std::vector<Glyph> glyphs;
  for (int row = topRow; row <= bottomRow; ++row) {
    for (int col = leftCol; col <= rightCol; ++col) {
      if (isShip(at(frame, row, col))) glyphs.push_back({row, col, at(frame, row, col)});
    }
  }
  return glyphs;
}

// How many groups of touching ship glyphs (neighbours across sides or corners) a frame holds.
int groupsOf(const DestructionFrame& frame) {
  const auto glyphs = shipGlyphs(frame);
  // -1 marks a glyph not reached yet; any other value is the number of its group.
  std::vector<int> group(glyphs.size(), -1);
  int groups = 0;
  for (std::size_t start = 0; start < glyphs.size(); ++start) {
    if (group[start] >= 0) continue;
    // A flood fill from the first glyph without a group. When the open list runs dry, everything
    // connected to it has been numbered, however long the chain of neighbours.
    std::vector<std::size_t> open{start};
    group[start] = groups;
    while (!open.empty()) {
      const Glyph g = glyphs[open.back()];
      open.pop_back();
      for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Differences of at most 1 in both directions include the corners: (8,38) touches (9,39)
        // but not (9,40).
        if (group[i] < 0 && std::abs(glyphs[i].row - g.row) <= 1 && std::abs(glyphs[i].col - g.col) <= 1) {
          // Numbered when it is put on the list, not when it is taken off, so no glyph is listed
          // twice.
          group[i] = groups;
          open.push_back(i);
        }
      }
    }
    ++groups;
  }
  return groups;
}

// Frames are numbered 1 to 9 as they are shown.
const DestructionFrame& frame(int number) { return destructionFrames[number - 1]; }

// Uses EXPECT rather than ASSERT, so one run reports every row that differs, by its screen row.
void expectRowsEqual(const DestructionFrame& actual, const Rows& expected) {
  for (int row = topRow; row <= bottomRow; ++row) {
    EXPECT_EQ(actual[row - topRow], expected[row - topRow]) << "screen row " << row;
  }
}

TEST(DestructionFrames, StarFieldAndFramesOneFiveAndNineAreAsGiven) {
  expectRowsEqual(starField, givenStarField);
  {
    SCOPED_TRACE("frame 1");
    expectRowsEqual(frame(1), givenIntactShip);
  }
  {
    SCOPED_TRACE("frame 5");
    expectRowsEqual(frame(5), givenMiddleOfBreakUp);
  }
  {
    SCOPED_TRACE("frame 9");
    expectRowsEqual(frame(9), givenStarField);
  }
}

// The check runs one way: a star in a frame must be the same character at the same place in the
// star field, but a star field star may be absent where a piece covers it.
TEST(DestructionFrames, StarsStandOnlyWhereTheStarFieldHasThem) {
  for (int n = 1; n <= 9; ++n) {
    for (int row = topRow; row <= bottomRow; ++row) {
      for (int col = leftCol; col <= rightCol; ++col) {
        const char c = at(frame(n), row, col);
        if (!isStar(c)) continue;
        // Frame 1 keeps two stars of its own: one shifted in row 6, one more in row 21.
        const bool ownOfFrameOne = n == 1 && ((row == 6 && col == 62) || (row == 21 && col == 51));
        // The two exceptions are skipped here, not compared with anything; the comparison of frame
        // 1 with its given rows is what holds them in place.
        if (!ownOfFrameOne) {
          EXPECT_EQ(c, at(starField, row, col)) << "frame " << n << " row " << row << " col " << col;
        }
      }
    }
  }
}

TEST(DestructionFrames, ShipGlyphsStayWithinEachFramesArea) {
  // All four bounds are inclusive. Frame 9 has no entry because it holds no ship glyph to bound;
  // it is checked after the loop.
  const struct {
    int frame, firstRow, lastRow, firstCol, lastCol;
  } areas[] = {
      {1, 8, 18, 24, 53}, {2, 8, 18, 22, 57}, {3, 7, 19, 19, 60}, {4, 5, 20, 15, 64},
      {5, 5, 21, 10, 68}, {6, 5, 21, 9, 68},  {7, 5, 21, 9, 68},  {8, 5, 21, 11, 68},
  };
  for (const auto& area : areas) {
    SCOPED_TRACE("frame " + std::to_string(area.frame));
    const auto glyphs = shipGlyphs(frame(area.frame));
    // Without this, a frame that lost its ship would pass, as the loop below would have nothing to
    // look at.
    EXPECT_FALSE(glyphs.empty());
    for (const Glyph& g : glyphs) {
      EXPECT_TRUE(g.row >= area.firstRow && g.row <= area.lastRow && g.col >= area.firstCol &&
                  g.col <= area.lastCol)
          << "'" << g.ch << "' at row " << g.row << " col " << g.col;
    }
  }
  EXPECT_TRUE(shipGlyphs(frame(9)).empty()) << "only the stars remain";
}

// In frame 6 the whole of row 12 is free of ship glyphs; in frame 7 a block of rows 12 to 17 and
// columns 13 to 57 is. Stars may stand in both.
TEST(DestructionFrames, PiecesClearTheMiddleInFramesSixAndSeven) {
  for (const Glyph& g : shipGlyphs(frame(6))) EXPECT_NE(g.row, 12) << "frame 6, col " << g.col;
  for (const Glyph& g : shipGlyphs(frame(7))) {
    EXPECT_FALSE(g.row >= 12 && g.row <= 17 && g.col >= 13 && g.col <= 57)
        << "frame 7, row " << g.row << " col " << g.col;
  }
}

TEST(DestructionFrames, FrameEightHoldsFiveRemnants) {
  // Reads frame[16] from index 29, which is exactly the box of the bottom remnant below, so that
  // piece is fixed character by character.
  EXPECT_EQ(frame(8)[21 - topRow].substr(38 - leftCol, 4), "__/|");
  const struct {
    const char* where;
    int firstRow, lastRow, firstCol, lastCol;
  } remnants[] = {
      {"top left", 5, 7, 11, 24},           {"top right", 5, 7, 53, 68},
      {"right edge, upper", 9, 11, 61, 68}, {"right edge, lower", 13, 14, 61, 68},
      {"bottom", 21, 21, 38, 41},
  };
  std::vector<int> glyphsIn(std::size(remnants));
  // The boxes do not overlap, so a glyph counts for one remnant at most. Together the two checks
  // mean that no glyph lies outside the boxes and no box is empty.
  for (const Glyph& g : shipGlyphs(frame(8))) {
    bool placed = false;
    for (std::size_t i = 0; i < std::size(remnants); ++i) {
      const auto& r = remnants[i];
      if (g.row >= r.firstRow && g.row <= r.lastRow && g.col >= r.firstCol && g.col <= r.lastCol) {
        ++glyphsIn[i];
        placed = true;
      }
    }
    EXPECT_TRUE(placed) << "stray '" << g.ch << "' at row " << g.row << " col " << g.col;
  }
  for (std::size_t i = 0; i < std::size(remnants); ++i) EXPECT_GT(glyphsIn[i], 0) << remnants[i].where;
}

TEST(DestructionFrames, HullCracksInPlaceThenComesApart) {
  const struct {
    int frame, row, col;
    std::string_view text;
  } marks[] = {
      // The feet stay where they stood in frame 2 and sink a row in frame 3.
      {1, 18, 26, "(___)"},
      {1, 18, 47, "(___)"},
      {2, 18, 26, "(___)"},
      {2, 18, 47, "(___)"},
      {3, 19, 25, "(___)"},
      {3, 19, 48, "(___)"},
      // The middle hatch lifts by a row.
      {1, 8, 38, "__"},
      {1, 9, 38, ")("},
      {3, 7, 38, "__"},
      {3, 8, 38, ")("},
  };
  // The column is that of the first character: row 18, column 26 reads five characters from index
  // 17 of frame[13].
  for (const auto& m : marks) {
    EXPECT_EQ(frame(m.frame)[m.row - topRow].substr(m.col - leftCol, m.text.size()), m.text)
        << "frame " << m.frame << " row " << m.row << " col " << m.col;
  }
  EXPECT_EQ(groupsOf(frame(1)), 1);
  EXPECT_EQ(groupsOf(frame(2)), 1) << "the cracked hull still hangs together";
  EXPECT_GT(groupsOf(frame(3)), 1) << "the hull has come apart";
  std::string cracked;
  // The line break after each row keeps a bend from being found across the end of one row and the
  // start of the next.
  for (std::string_view row : frame(2)) cracked.append(row).push_back('\n');
  for (std::string_view bend : {"\\\\^^//", "((__", "/\\/"}) {
    EXPECT_NE(cracked.find(bend), std::string::npos) << bend;
  }
  // The intact ship starts at column 24, so a glyph at column 23 or less stands outside the
  // outline of frame 1.
  bool splitOffOnTheLeft = false;
  for (const Glyph& g : shipGlyphs(frame(3))) splitOffOnTheLeft |= g.col <= 23;
  EXPECT_TRUE(splitOffOnTheLeft);
}

// Every ship glyph of a frame lies within 2 rows and 7 columns of a ship glyph of the frame
// before; from frame 4 on the pieces keep their shapes, so it is the same character.
TEST(DestructionFrames, PiecesMoveAtMostSevenColumnsAndTwoRowsAFrame) {
  // The last step compares frame 9 with frame 8 and has no glyphs to check, since frame 9 is stars
  // alone.
  for (int n = 1; n < 9; ++n) {
    const auto before = shipGlyphs(frame(n));
    for (const Glyph& g : shipGlyphs(frame(n + 1))) {
      bool reached = false;
      for (const Glyph& b : before) {
        // Any near glyph will do, not a particular piece: one at row 10, column 30 needs a
        // predecessor in rows 8 to 12 and columns 23 to 37. Nothing is asked of glyphs that
        // vanish. With n = 4 the same character is required for the first time, from frame 4 to
        // frame 5.
        reached |= std::abs(g.row - b.row) <= 2 && std::abs(g.col - b.col) <= 7 && (n < 4 || g.ch == b.ch);
      }
      EXPECT_TRUE(reached) << "frame " << n + 1 << ": '" << g.ch << "' at row " << g.row << " col " << g.col;
    }
  }
}

// What the terminal was shown: rows 5 to 21 each time they changed, and when.
struct Shown {
  // Whole screen rows of 80 columns, not just the 60 of the frame, so a stray character beside the
  // frame shows as well.
  std::vector<std::string> rows;
  // Seconds on the test clock when these rows were first presented.
  double at;
  // Worked out at the moment of presenting, because the next frame overwrites the cells.
  bool coloursRight;
};

std::vector<std::string> frameArea(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = topRow; row <= bottomRow; ++row) rows.push_back(screen.rowText(row));
  return rows;
}

// Stars must be colour 7 and ship glyphs 14. A blank's foreground is not looked at, but its
// background must be 0 like that of every other cell in these rows.
bool coloursRight(const Screen& screen) {
  for (int row = topRow; row <= bottomRow; ++row) {
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell cell = screen.cell(row, col);
      if (isStar(static_cast<char>(cell.ch)) && cell.fg != 7) return false;
      if (isShip(static_cast<char>(cell.ch)) && cell.fg != 14) return false;
      if (cell.bg != 0) return false;
    }
  }
  return true;
}

std::vector<std::string> onScreen(const DestructionFrame& f) {
  std::vector<std::string> rows;
  for (std::string_view row : f) {
    // 8 blanks, the 60 columns of the frame and 12 blanks make the 80 columns that the recorded
    // rows have.
    rows.push_back(std::string(8, ' ') + std::string(row) + std::string(12, ' '));
  }
  return rows;
}

// Plays the animation once while being constructed. The present callback keeps a pointer to this
// object, so it must not be copied or moved while the terminal can still call back.
struct Played {
  Headless h;
  std::vector<Shown> shown;
  ScreenId next;
  std::uint64_t scrolls;

  Played() {
    // Typed before the animation starts, so the key is already waiting during all of its pauses.
    h.terminal.type({"q"});
    // Has to be set before play(), or the first frame would go unrecorded.
    h.terminal.onPresent([this](const Screen& screen, CursorShape) {
      auto rows = frameArea(screen);
      // Presents that leave rows 5 to 21 as they were add nothing. A frame presented half drawn
      // would add an entry of its own and push the count past nine.
      if (shown.empty() || shown.back().rows != rows) {
        shown.push_back({rows, h.clock.elapsedSeconds(), coloursRight(screen)});
      }
    });
    const std::uint64_t before = h.console.screen().scrollCount();
    next = DestructionAnimation::play(h.console);
    scrolls = h.console.screen().scrollCount() - before;
  }
};

TEST(DestructionAnimation, HeadingThenTheStarsAloneWithTheCursorBelowThem) {
  Played p;
  const Screen& s = p.h.console.screen();
  EXPECT_EQ(p.next, ScreenId::MissionEnd);
  std::vector<std::string> rows{
      "                 Asteroid storm        -    Shields inoperative!",
      "",
      "                 Your ship was destroyed",
      "",
  };
  // The 17 rows of stars follow the four rows above, which puts them on screen rows 5 to 21.
  for (std::string_view row : givenStarField) rows.push_back("        " + std::string(row));
  EXPECT_TRUE(screenMatches(s, rows));
  // The two parts of the first line touch: columns 18 to 44, then 45 to 64 in another colour.
  EXPECT_EQ(foregroundRun(s, 1, 18, 27), "aaaaaaaa aaaaa        a    ");
  EXPECT_EQ(foregroundRun(s, 1, 45, 20), "bbbbbbb bbbbbbbbbbbb");
  EXPECT_EQ(foregroundRun(s, 3, 18, 23), "ffff ffff fff fffffffff");
  // Row 22 is the one just below the frame, and colour 7 is that of the stars, so the ship's 14 is
  // not left set for the next text.
  EXPECT_EQ(s.cursorRow(), 22);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_EQ(s.foreground(), 7);
  EXPECT_EQ(p.scrolls, 0u);
}

TEST(DestructionAnimation, ShowsEveryFrameWholeInItsColoursForItsTime) {
  Played p;
  // ASSERT, because the loop indexes the recorded frames and must not run with fewer than nine.
  ASSERT_EQ(p.shown.size(), 9u);
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const Shown& shown = p.shown[n - 1];
    EXPECT_EQ(shown.rows, onScreen(frame(n)));
    EXPECT_TRUE(shown.coloursRight);
    // A frame lasts until the next one appears, and frame 9 until play() returns: frame 1 from 0
    // to 1.5 seconds, frame 2 from 1.5 to 2, frame 9 from 5 to 5.5.
    const double until = n < 9 ? p.shown[n].at : p.h.clock.elapsedSeconds();
    EXPECT_NEAR(until - shown.at, n == 1 ? 1.5 : 0.5, 0.011);
  }
  // 1.5 + 8 × 0.5 = 5.5. The same tolerance applies to the sum, so small errors in the single
  // waits may not add up, and no time may pass before frame 1.
  EXPECT_NEAR(p.h.clock.elapsedSeconds(), 5.5, 0.011);
  EXPECT_EQ(p.h.console.pollKey(), "q") << "a key typed during the animation waits for the next poll";
}

}  // namespace
}  // namespace nova::test
