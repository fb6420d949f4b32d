/*
 * Checks that a page holding only its own copy of the screen can follow the real one from the
 * words ScreenChanges::since() gives. A test writes to a Screen, asks since() for the words,
 * applies them to a PageCells and compares the two cell by cell. ScreenChanges and PageCells both
 * carry state from one present to the next, so words must be applied in the order given, with none
 * left out. The cases pin down word counts and when a row may be sent as a shift, then a long
 * random run mixes everything.
 */
#include "platform/web/screen_changes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace nova {
namespace {

constexpr std::uint32_t shiftFlag = ScreenChanges::shiftFlag;
constexpr int cells = Screen::rows * Screen::cols;
constexpr int creditsRow = 21;

// The page's copy of the screen, as web/cells.js keeps it from the words: each cell's first
// word without its index, and its glyph.
struct PageCells {
  // Zero at first, which cannot pass for a cell holding a space (32 << 13 in its look), so a blank
  // cell left out of the first present shows up as a difference.
  std::array<std::uint32_t, cells> looks{};
  std::array<std::uint32_t, cells> glyphs{};

  // Takes the words in pairs, in order. A failed ASSERT here leaves only this function: the test
  // is marked as failed but goes on.
  void apply(const std::vector<std::uint32_t>& words) {
    ASSERT_EQ(words.size() % 2, 0U);
    for (std::size_t k = 0; k < words.size(); k += 2) {
      const std::uint32_t at = words[k] & 0x7ff;
      if ((words[k] & shiftFlag) != 0) {
        const std::uint32_t last = words[k + 1];
        ASSERT_LT(at, last);
        ASSERT_EQ(at / Screen::cols, last / Screen::cols) << "a shift stays in its row";
        // Left to right, so that each cell reads its neighbour before that one is overwritten.
        // With at 5 and last 7, cell 5 takes 6, cell 6 takes 7, and cell 7 keeps its old content
        // until a later pair replaces it.
        for (std::uint32_t i = at; i < last; ++i) {
          looks[i] = looks[i + 1];
          glyphs[i] = glyphs[i + 1];
        }
        continue;
      }
      looks[at] = words[k] >> 11;
      glyphs[at] = words[k + 1];
    }
  }

  // Whether every cell shows what `screen` holds.
  ::testing::AssertionResult shows(const Screen& screen) const {
    for (int i = 0; i < cells; ++i) {
      const Cell cell = screen.cell(i / Screen::cols + 1, i % Screen::cols + 1);
      // Colour in bits 0 to 3, background in 4 to 6, blink in 7, character from 13 up: an 'A' (65)
      // in colour 7 on background 0 gives 65 << 13 | 7 = 532487.
      const std::uint32_t look = (cell.fg & 15U) | (cell.bg & 7U) << 4 | (cell.blink ? 1U : 0U) << 7 |
                                 static_cast<std::uint32_t>(cell.ch) << 13;
      if (looks[i] != look || glyphs[i] != cp437::toUnicode(cell.ch))
        return ::testing::AssertionFailure() << "cell " << i << " (row " << i / Screen::cols + 1 << ")";
    }
    return ::testing::AssertionSuccess();
  }
};

// Leaves the background as the last setBackground set it. A colour of 16 or more asks for
// blinking.
void write(Screen& screen, int row, int col, const std::string& text, int fg = 7) {
  screen.setForeground(fg);
  screen.moveCursor(row, col);
  screen.writeText(text);
}

int shiftsIn(const std::vector<std::uint32_t>& words) {
  int shifts = 0;
  // Steps by two because the second word of a pair is a glyph or a last index, whose bits must not
  // be tested for the flag.
  for (std::size_t k = 0; k < words.size(); k += 2) shifts += (words[k] & shiftFlag) != 0 ? 1 : 0;
  return shifts;
}

const std::string credits = "  Another release from Nobody Soft.   Thanks for playing!   And again...   ";

TEST(ScreenChanges, TheFirstPresentSendsEveryCellAndAnUnchangedScreenNothing) {
  Screen screen;
  write(screen, 3, 5, "Hello");
  ScreenChanges changes;
  PageCells page;
  const auto& first = changes.since(screen);
  EXPECT_EQ(first.size(), 2U * cells);
  page.apply(first);
  EXPECT_TRUE(page.shows(screen));
  EXPECT_TRUE(changes.since(screen).empty());
  screen.moveCursor(1, 1);  // a new version, the same cells
  EXPECT_TRUE(changes.since(screen).empty());
}

TEST(ScreenChanges, AStepOfTheCreditsIsOneShiftAndTheCellThatComesInOnEachRow) {
  Screen screen;
  write(screen, creditsRow, 3, credits);
  write(screen, creditsRow + 1, 3, credits, 14);
  ScreenChanges changes;
  PageCells page;
  page.apply(changes.since(screen));
  for (std::size_t step = 1; step < 20; ++step) {
    // Rotated, so the length stays the same and the characters that leave on the left come back on
    // the right.
    const std::string moved = credits.substr(step) + credits.substr(0, step);
    write(screen, creditsRow, 3, moved);
    write(screen, creditsRow + 1, 3, moved, 14);
    const auto& words = changes.since(screen);
    EXPECT_EQ(words.size(), 8U) << "step " << step;  // a shift and a cell, on two rows
    EXPECT_EQ(shiftsIn(words), 2);
    page.apply(words);
    ASSERT_TRUE(page.shows(screen)) << "step " << step;
  }
}

// The first two cases mark the threshold: "abcdefg" to "bcdefgh" changes seven cells and must not
// be a shift, while one letter more makes eight and must be.
TEST(ScreenChanges, OnlyAMoveOneCellLeftOfEnoughCellsInOneLookIsAShift) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    int colouredAt;  // a column whose cell takes another colour after, or 0
    int shifts;
  };
  const std::string longer = "  abcdefghijklmnopqrstuvwxyz  ";
  const std::vector<Case> cases = {
      {"seven cells moved are sent as they are", "abcdefg", "bcdefgh", 0, 0},
      {"eight cells moved are a shift", "abcdefgh", "bcdefghi", 0, 1},
      {"a move to the right is no shift", longer, "  " + longer.substr(1), 0, 0},
      {"a new text is no shift", longer, "  ZYXWVUTSRQPONMLKJIHGFEDCBA  ", 0, 0},
      {"a cell that takes another colour stops it", longer, longer.substr(1) + " ", 10, 0},
      {"a move by two is no shift", longer, longer.substr(2) + "  ", 0, 0},
  };
  for (const Case& c : cases) {
    Screen screen;
    write(screen, creditsRow, 1, c.before);
    ScreenChanges changes;
    PageCells page;
    // The first present carries the whole screen; taking it here leaves only the change under test
    // for the next call.
    page.apply(changes.since(screen));
    write(screen, creditsRow, 1, c.after);
    // Columns count from 1 and the string from 0. The same character is written again, so only its
    // colour breaks the move.
    if (c.colouredAt != 0) write(screen, creditsRow, c.colouredAt, std::string(1, c.after[c.colouredAt - 1]), 12);
    const auto& words = changes.since(screen);
    EXPECT_EQ(shiftsIn(words), c.shifts) << c.what;
    page.apply(words);
    EXPECT_TRUE(page.shows(screen)) << c.what;
  }
}

// One change at random: cells of a row moved one left from some column with a new one at
// its end (a shift, where enough of them differ), a whole row of text, a clear, a scroll, or
// a few cells in any look, blinking included.
class RandomChanges {
 public:
  explicit RandomChanges(Screen& screen) : screen_(screen) {}

  // Out of 50 draws, 10 move, 12 fill a row, 1 clears, 1 scrolls and 26 write a few cells. Clears
  // and scrolls are rare so that text stays on the screen to be moved.
  void next() {
    const int what = pick(0, 49);
    if (what < 10) move();
    else if (what < 22) fillRow();
    else if (what == 22) clear();
    else if (what == 23) scroll();
    else fewCells();
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  char anyByte() { return static_cast<char>(pick(0, 255)); }

  void move() {
    const int row = pick(1, Screen::rows);
    // At most 60, so that from + 9 stays within the row; pick() needs low <= high.
    const int from = pick(1, 60);
    const int to = pick(from + 9, Screen::cols);
    for (int col = from; col < to; ++col) {
      const Cell next = screen_.cell(row, col + 1);
      // A cell keeps blinking apart from its colour, while setForeground takes it as 16 added to
      // the colour.
      screen_.setForeground(next.fg | (next.blink ? 16 : 0));
      screen_.setBackground(next.bg);
      screen_.moveCursor(row, col);
      screen_.writeChar(next.ch);
    }
    write(screen_, row, to, std::string(1, anyByte()), pick(0, 31));
  }

  void fillRow() {
    const int row = pick(1, Screen::rows);
    for (int col = 1; col <= Screen::cols; ++col) write(screen_, row, col, std::string(1, anyByte()), pick(0, 31));
  }

  void clear() {
    screen_.setBackground(pick(0, 7));
    screen_.clear();
  }

  void scroll() {
    screen_.moveCursor(Screen::viewportRows, Screen::cols);
    screen_.writeText("\x01z");
  }

  void fewCells() {
    screen_.setBackground(pick(0, 7));
    const int length = pick(1, 12);
    std::string text;
    for (int k = 0; k < length; ++k) text.push_back(anyByte());
    // The last start column is the one where the text ends exactly at the row's edge.
    write(screen_, pick(1, Screen::rows), pick(1, Screen::cols - length + 1), text, pick(0, 31));
  }

  Screen& screen_;
  // A fixed seed, so that a failing present comes back when the same build is run again.
  std::mt19937 random_{20270102};
};

// Screens changed at random, credits moved among other changes, each brought to the page by
// its words alone.
TEST(ScreenChanges, ThePageFollowsEveryScreenFromItsWordsAlone) {
  Screen screen;
  RandomChanges change(screen);
  ScreenChanges changes;
  PageCells page;
  int shifts = 0;
  for (int present = 0; present < 3000; ++present) {
    change.next();
    const auto& words = changes.since(screen);
    shifts += shiftsIn(words);
    page.apply(words);
    ASSERT_TRUE(page.shows(screen)) << "present " << present;
  }
  // About 600 of the 3000 changes are moves, so 100 leaves ample room for those with too few
  // differing cells. Without this check the test would also pass if no shift were ever sent.
  EXPECT_GT(shifts, 100) << "the moves were sent as shifts";
}

}  // namespace
}  // namespace nova
