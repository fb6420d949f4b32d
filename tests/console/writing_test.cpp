// Writing, line fit, wrapping, line ends, scrolling, clearing and colours of the console.
#include <gtest/gtest.h>

#include "console/console.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova {
namespace {

using test::Headless;
using test::rowOf;

struct FitCase {
  int startCol;
  std::string text;
  // Column 81 means the row is full and the cursor still stands on it; the move down waits for the
  // next output.
  int endRow, endCol;  // cursor afterwards
};

// An item fits when start column + length - 1 is at most 80. From 76, five characters end at 80;
// from 77 they would end at 81, so they go whole to row 2 and leave the cursor in column 6. The 85
// characters fit no row, so they are split 80 and 5.
TEST(Writing, LineFitMovesAnItemThatDoesNotFitToTheNextRow) {
  const FitCase cases[] = {
      {76, "abcde", 1, 81},  // ends exactly in column 80
      {77, "abcde", 2, 6},   // would not fit: next row first
      {1, std::string(85, 'x'), 2, 6},  // longer than a row at column 1: wraps
      {80, "z", 1, 81},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.startCol) + " length " + std::to_string(c.text.size()));
    Headless h;
    h.console.locate(1, c.startCol);
    h.console.print(c.text);
    EXPECT_EQ(h.console.screen().cursorRow(), c.endRow);
    EXPECT_EQ(h.console.screen().cursorCol(), c.endCol);
  }
}

TEST(Writing, ColumnEightyOneStartsTheNextPrintOnANewRow) {
  Headless h;
  h.console.locate(1, 76);
  h.console.print("abcde");
  h.console.print("f");
  EXPECT_EQ(rowOf(h.console.screen(), 1), std::string(75, ' ') + "abcde");
  EXPECT_EQ(rowOf(h.console.screen(), 2), "f");
}

TEST(Writing, NumberIsFittedWithItsSignAndTrailingBlank) {
  Headless h;
  h.console.locate(1, 76);
  h.console.printNumber(123);  // " 123 " is 5 characters: fits exactly
  // Takes the raw row text because rowOf drops trailing blanks and would hide the one after the
  // number.
  EXPECT_EQ(h.console.screen().rowText(1).substr(75), " 123 ");
  h.console.locate(3, 77);
  h.console.printNumber(123);
  EXPECT_EQ(rowOf(h.console.screen(), 4), " 123");
}

// The 80 characters leave the cursor in column 81 of row 1, and the line end counts from there.
// Wrapping at once would end in row 3.
TEST(Writing, PrintLineEndingInColumnEightyMovesDownOneRowOnly) {
  Headless h;
  h.console.printLine(std::string(80, 'a'));
  EXPECT_EQ(h.console.screen().cursorRow(), 2);
  EXPECT_EQ(h.console.screen().cursorCol(), 1);
}

TEST(Writing, LineEndOnRow24ScrollsRows1To24AndKeepsRow25) {
  Headless h;
  h.console.locate(25, 1);
  h.console.print("status");
  for (int row = 1; row <= 24; ++row) {
    h.console.locate(row, 1);
    // Uses print, not printLine, so that filling row 24 does not scroll yet.
    h.console.print("row " + std::to_string(row));
  }
  // Changed only after the rows are filled, so background 1 can come only from the scroll or the
  // "!".
  h.console.setColor(14, 1);
  h.console.locate(24, 10);
  h.console.printLine("!");
  // A reference, so the checks after the second line end see the screen scrolled twice, with "row
  // 3" on top.
  const Screen& s = h.console.screen();
  EXPECT_EQ(rowOf(s, 1), "row 2");
  EXPECT_EQ(rowOf(s, 23), "row 24   !");
  EXPECT_EQ(rowOf(s, 24), "");
  EXPECT_EQ(s.cell(24, 40).bg, 1) << "the new row is blank in the current colours";
  EXPECT_EQ(rowOf(s, 25), "status");
  EXPECT_EQ(s.cursorRow(), 24);
  // A line end from row 25 scrolls the viewport too.
  h.console.locate(25, 7);
  h.console.printLine();
  EXPECT_EQ(rowOf(s, 1), "row 3");
  EXPECT_EQ(rowOf(s, 25), "status");
}

TEST(Writing, SpacesCountModuloEightyAndWrap) {
  const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {80, 0}, {85, 5}, {7, 7}};
  for (auto [n, written] : cases) {
    SCOPED_TRACE(n);
    Headless h;
    h.console.locate(3, 1);
    h.console.spaces(n);
    EXPECT_EQ(h.console.screen().cursorCol(), 1 + written);
  }
  Headless h;
  h.console.print("abc");
  // Blanks are not fitted as one item: the first fills column 80 and the second goes to row 2,
  // leaving column 2. Moved down whole, they would leave column 3.
  h.console.locate(1, 80);
  h.console.spaces(2);
  EXPECT_EQ(h.console.screen().cursorRow(), 2);
  EXPECT_EQ(h.console.screen().cursorCol(), 2);
}

TEST(Writing, ClearBlanksAllRowsInTheCurrentColoursAndHomesTheCursor) {
  Headless h;
  h.console.locate(25, 3);
  h.console.print("x");
  h.console.setColor(15, 12, 3);
  h.console.clear();
  const Screen& s = h.console.screen();
  EXPECT_EQ(rowOf(s, 25), "");
  // The last cell of row 25 shows that clearing reaches the row that scrolling leaves alone.
  EXPECT_EQ(s.cell(25, 80).bg, 4) << "background 12 shows as 4";
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_EQ(s.border(), 3);
}

TEST(Writing, ColoursBlinkBackgroundModuloEightAndOmittedArgumentsKept) {
  Headless h;
  h.console.setColor(15, 12, 5);
  h.console.print("a");
  h.console.setColor(14);
  h.console.print("b");
  // Adding 16 to a foreground makes it blink: 20 is stored as colour 4 with blink set. The
  // background stays 4, from 12 modulo 8 in the first call.
  h.console.setColor(16 + 4);
  h.console.print("c");
  const Screen& s = h.console.screen();
  EXPECT_EQ(s.cell(1, 1), (Cell{'a', 15, 4, false}));
  EXPECT_EQ(s.cell(1, 2), (Cell{'b', 14, 4, false}));
  EXPECT_EQ(s.cell(1, 3), (Cell{'c', 4, 4, true}));
  EXPECT_EQ(s.border(), 5);
}

TEST(Writing, OutOfRangeArgumentsAreIllegalFunctionCalls) {
  Headless h;
  // True only for this one fault kind. A call that throws nothing and one that throws another
  // Fault both give false, so the last check below proves only that no illegal function call was
  // raised.
  auto illegal = [](auto call) {
    try {
      call();
    } catch (const Fault& f) {
      return f.kind == FaultKind::IllegalFunctionCall;
    }
    return false;
  };
  EXPECT_TRUE(illegal([&] { h.console.setColor(32); }));
  EXPECT_TRUE(illegal([&] { h.console.setColor(1, 16); }));
  EXPECT_TRUE(illegal([&] { h.console.setColor(1, 1, -1); }));
  EXPECT_TRUE(illegal([&] { h.console.locate(26, 1); }));
  EXPECT_TRUE(illegal([&] { h.console.locate(1, 81); }));
  EXPECT_TRUE(illegal([&] { h.console.tone(36, 1); }));
  EXPECT_TRUE(illegal([&] { h.console.tone(300, 65536); }));
  EXPECT_FALSE(illegal([&] { h.console.locate(25, 80); }));
}

// The second call must leave both text and cursor alone: four letters put the cursor in column 5,
// where a cleared screen would have it in column 1.
TEST(Writing, TextModeKeepsTheScreenWhenAlreadySelected) {
  Headless h;
  h.console.setTextMode();
  h.console.print("keep");
  h.console.setTextMode();
  EXPECT_EQ(rowOf(h.console.screen(), 1), "keep");
  EXPECT_EQ(h.console.screen().cursorCol(), 5);
}

}  // namespace
}  // namespace nova
