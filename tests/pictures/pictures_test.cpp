// Drawing the fixed pictures: where each lands on the screen and in which colours, what the
// indent and the blanks overwrite, and what the pictures' rows are made of.
#include "pictures/pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "pictures/picture.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova::test {
namespace {

// Leading blanks count both the picture's indent and the blanks inside its text: the first row's
// 30 are an indent of 23 and 7 from the text. Each row ends at its last drawn character.
const std::vector<std::string> shipRows{
    R"(                              __     __     __)",
    R"(                           ___)(_____)(_____)(___)",
    R"(                          /   ^^     ^^     ^^   \)",
    R"(                         / __    __      __    __ \)",
    R"(                        / /  \  /  \ __ /  \  /  \ \)",
    R"(                       (  \__/  \__/|  |\__/  \__/  ))",
    R"(                       (  =--=  =--=|  |=--=  =--=  ))",
    R"(                        \    __     |__|     __    /)",
    R"(                         \__/ /______________\ \__/)",
    R"(                          _/_/                \_\_)",
    R"(                         (___)                (___))",
};
// These stand in for the last three of shipRows; the eight rows above them are the same in both
// pictures.
const std::vector<std::string> landedLegs{
    R"(                         \__/ /_____(__)_____\ \__/)",
    R"(                          _/_/      (__)      \_\_)",
    R"(                         (___)      (__)      (___))",
};
const std::vector<std::string> craterRows{
    R"(                            ..:::...::::::...::.)",
    R"(                       ...::::::::::::::::::::::::...)",
    R"(                  ::::::::::::::::::::::::::::::::::::::::)",
    R"(                  ::::::::::::::::::::::::::::::::::::::::)",
    R"(                  ::::::::::::::::::::::::::::::::::::::::)",
};
// One character for each drawn cell of craterRows, its colour as a hexadecimal digit, and a blank
// where the cell is blank. The two tables must stay aligned column by column. The last row has no
// 8, so colour 7 is the one left in force after drawing.
const std::vector<std::string> craterColours{
    R"(                            77777788888888887777)",
    R"(                       777777777778888888887777777777)",
    R"(                  7777777777777777788888887777777777777777)",
    R"(                  7777777777777777777888877777777777777777)",
    R"(                  7777777777777777777777777777777777777777)",
};
const std::vector<std::string> shootingStarRows{
    R"(                             .  `   .)",
    R"(                            .   ` :   .)",
    R"(                             : .  .`   .)",
    R"(                            .   .  . :   `)",
    R"(                              :  :   . `  .)",
    R"(                                ` . : . ,#$%)",
    R"(                                   . `.$%@$##$)",
    R"(                                     .%@$##@$$$)",
    R"(                                       $$$$$@##$)",
    R"(                                         $@##$$@)",
    R"(                                           $$$%)",
};
// The ship's rows with every drawn character in colour 14 ("e").
std::vector<std::string> yellowMapOf(const std::vector<std::string>& rows) {
  // Works only for pictures drawn in a single colour. Blanks stay blank so that the map keeps the
  // columns of the rows it was made from.
  std::vector<std::string> map;
  for (const std::string& row : rows) {
    std::string colours = row;
    for (char& c : colours) c = c == ' ' ? ' ' : 'e';
    map.push_back(colours);
  }
  return map;
}

// `rows` placed from screen row `firstRow` on, with empty rows above them.
std::vector<std::string> placedAt(int firstRow, const std::vector<std::string>& rows) {
  // Screen rows count from 1, so element 0 is row 1: a picture at row 7 gets six empty rows first.
  // A firstRow of 0 would turn into a huge vector size and throw.
  std::vector<std::string> screen(firstRow - 1);
  screen.insert(screen.end(), rows.begin(), rows.end());
  return screen;
}

// The last column a row reaches, counting the indent and any blanks inside the segments, not just
// the visible characters.
int widthOf(const PictureRow& row) {
  int width = row.indent;
  for (const PictureSegment& segment : row.segments()) width += static_cast<int>(segment.text.size());
  return width;
}

TEST(Pictures, ShipAndGroundAsOnTheMenu) {
  Headless h;
  // Eleven ship rows from row 7 fill rows 7 to 17, which is why the cursor is then expected at row
  // 18, column 1.
  h.console.locate(7, 1);
  drawPicture(h.console, ShipPicture);
  // Held by reference, so the checks after the second picture see the screen as it is by then.
  const Screen& s = h.console.screen();
  EXPECT_EQ(s.cursorRow(), 18);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_EQ(s.foreground(), 14) << "the last segment's colour stays in force";

  // No locate in between: the ground has to land right under the ship because the ship leaves the
  // cursor at the start of the next row.
  drawPicture(h.console, GroundLine);
  EXPECT_EQ(s.cursorRow(), 19);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_EQ(s.foreground(), 6);

  // The ground is added by hand as 18 blanks and 40 tildes, columns 19 to 58, in colour 6 where
  // the ship has 14.
  std::vector<std::string> rows = placedAt(7, shipRows);
  rows.push_back(std::string(18, ' ') + std::string(40, '~'));
  EXPECT_TRUE(screenMatches(s, rows));
  std::vector<std::string> colours = placedAt(7, yellowMapOf(shipRows));
  colours.push_back(std::string(18, ' ') + std::string(40, '6'));
  EXPECT_TRUE(foregroundsMatch(s, colours));
  EXPECT_EQ(s.background(), 0);
  EXPECT_EQ(s.border(), 0);
}

TEST(Pictures, IndentAndBlanksOverwriteWhileCellsRightOfARowKeepTheirs) {
  Headless h;
  h.console.locate(7, 1);
  // The 80 characters must fill exactly one row each time; if a print took two, some ship row
  // below would lack its X cells.
  for (int row = 7; row <= 17; ++row) h.console.printLine(std::string(80, 'X'));
  h.console.locate(7, 1);
  drawPicture(h.console, ShipPicture);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE("ship row " + std::to_string(i + 1));
    // The ship has an indent of 23 and a text of 30, so 53 columns are overwritten and 80 - 53 =
    // 27 X must remain.
    const std::string text = h.console.screen().rowText(7 + i);
    // Columns 1 to 53: the indent and the whole 30-character text, its blanks included.
    EXPECT_EQ(text.substr(0, 53), std::string(23, ' ') + std::string(ShipPicture[i].segments()[0].text));
    EXPECT_EQ(text.substr(53), std::string(27, 'X'));
  }
}

TEST(Pictures, LandedShipSharesTheHullAndStandsOnItsColumn) {
  // Compared at the source as well as on the screen, so a change to one hull that is not made to
  // the other fails with its row number.
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(LandedShipPicture[i].segments()[0].text, ShipPicture[i].segments()[0].text) << "row " << i + 1;
  }
  Headless h;
  h.console.locate(4, 1);
  drawPicture(h.console, LandedShipPicture);
  drawPicture(h.console, GroundLine);
  std::vector<std::string> rows(shipRows.begin(), shipRows.begin() + 8);
  rows.insert(rows.end(), landedLegs.begin(), landedLegs.end());
  // Taken before the ground is added, since yellowMapOf would turn the tildes into colour 14 as
  // well; the ground's colour row follows separately.
  std::vector<std::string> colours = yellowMapOf(rows);
  rows.push_back(std::string(18, ' ') + std::string(40, '~'));
  colours.push_back(std::string(18, ' ') + std::string(40, '6'));
  EXPECT_TRUE(screenMatches(h.console.screen(), placedAt(4, rows)));
  EXPECT_TRUE(foregroundsMatch(h.console.screen(), placedAt(4, colours)));
}

// The 40 columns include blanks written by the segments. The first row shows 20 characters after
// 28 blanks: 18 are the indent, 10 come from the text, and 10 more blanks follow, ending at column
// 58 like the other rows.
TEST(Pictures, CraterHollowIsTheOnlyGreyAndEveryRowIsFortyWide) {
  for (const PictureRow& row : CraterPicture) {
    EXPECT_EQ(row.indent, 18);
    EXPECT_EQ(widthOf(row) - row.indent, 40);
  }
  Headless h;
  h.console.locate(8, 1);
  drawPicture(h.console, CraterPicture);
  EXPECT_TRUE(screenMatches(h.console.screen(), placedAt(8, craterRows)));
  EXPECT_TRUE(foregroundsMatch(h.console.screen(), placedAt(8, craterColours)));
  EXPECT_EQ(h.console.screen().foreground(), 7);
}

// Eleven rows from row 5 end at row 15, leaving the cursor on row 16.
TEST(Pictures, ShootingStarBelowItsMessage) {
  Headless h;
  h.console.locate(5, 1);
  drawPicture(h.console, ShootingStarPicture);
  EXPECT_TRUE(screenMatches(h.console.screen(), placedAt(5, shootingStarRows)));
  EXPECT_TRUE(foregroundsMatch(h.console.screen(), placedAt(5, yellowMapOf(shootingStarRows))));
  EXPECT_EQ(h.console.screen().cursorRow(), 16);
}

TEST(Pictures, NoRowReachesPastColumnFiftyEightSoNoneWraps) {
  const struct {
    const char* name;
    Picture picture;
  } pictures[] = {{"ship", ShipPicture},
                  {"landed ship", LandedShipPicture},
                  {"ground", GroundLine},
                  {"crater", CraterPicture},
                  {"shooting star", ShootingStarPicture}};
  // A fresh console for each picture keeps the cursor and the scroll count of one from reaching
  // the next.
  for (const auto& [name, picture] : pictures) {
    SCOPED_TRACE(name);
    // The crater and the ground set the limit: indent 18 plus 40 characters.
    for (const PictureRow& row : picture) EXPECT_LE(widthOf(row), 58);
    Headless h;
    h.console.locate(3, 1);
    drawPicture(h.console, picture);
    // One screen row per picture row: the 11-row ship started at row 3 leaves the cursor at 14. A
    // wrapped row would push it further down, so this catches wrapping even if the width check
    // were wrong.
    EXPECT_EQ(h.console.screen().cursorRow(), 3 + static_cast<int>(picture.size()));
    EXPECT_EQ(h.console.screen().cursorCol(), 1);
    EXPECT_EQ(h.console.screen().scrollCount(), 0u);
  }
}

}  // namespace
}  // namespace nova::test
