// The share notice and the cash notice beside the menu, in their frames of asterisks, and the
// farewell screen that ends the run.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "flow/screens.h"
#include "game/indented_lines.h"
#include "game/key_click.h"
#include "game/palette.h"
#include "game/waits.h"

namespace nova {

namespace {

using namespace palette;

// A framed row: its edges in the frame's colour; a middle of its own colour, or none for a
// row that is printed whole in the frame's colour.
struct FramedRow {
  // A row without a middle puts its whole text here and leaves the other two parts empty; the
  // three are printed with nothing between them.
  std::string_view left;
  std::string_view middle;
  std::string_view right;
  int middleColour;  // 0: the whole row in the frame's colour
};

// Prints one row at the cursor and ends the line, so calling it row after row stacks a frame
// downwards. With indent 22 and a yellow middle it gives 22 blanks, an edge in the frame's colour,
// the yellow text, then the other edge. Both branches finish in the frame's colour.
void printFramedRow(Console& console, int indent, int frameColour, const FramedRow& row) {
  console.spaces(indent);
  console.setColor(frameColour);
  // Because 0 means "no colour of its own", a middle can never be printed in colour 0 against a
  // differently coloured frame.
  if (row.middleColour == 0) {
    console.print(row.left);
    console.print(row.middle);
    console.print(row.right);
  } else {
    console.print(row.left);
    console.setColor(row.middleColour);
    console.print(row.middle);
    console.setColor(frameColour);
    console.print(row.right);
  }
  console.printLine();
}

// ---- Share notice --------------------------------------------------------------------------
inline constexpr std::string_view shareEdge = "************************************";
inline constexpr std::string_view shareBlank = "                                  ";

// The middle must be exactly 34 characters, padded with blanks, or the right edge leaves its
// column; the assertions below stop the build otherwise.
constexpr FramedRow shareText(std::string_view middle, int colour) { return {"*", middle, "*", colour}; }

// Rows are in screen order. Two blank lines come before them, so the 19 rows fill screen rows 3 to
// 21 and leave room for the prompt under the frame.
inline constexpr std::array<FramedRow, 19> shareNotice{{
    {shareEdge, "", "", 0},
    {"*", shareBlank, "*", 0},
    shareText("    --==>> Novacaduceus <<==--    ", white),
    {"*", shareBlank, "*", 0},
    {shareEdge, "", "", 0},
    {"*", shareBlank, "*", 0},
    shareText("  Converted from the Quillon 48K  ", white),
    shareText("     by Orrin Pellow, May 1994    ", white),
    {"*", shareBlank, "*", 0},
    shareText("  This game is shareware. If you  ", yellow),
    shareText("  like it and want to keep it,    ", yellow),
    shareText("  please send a postal order for  ", yellow),
    shareText("  four pounds to the address      ", yellow),
    shareText("  below. Copy it for friends!     ", yellow),
    shareText("  7 Pellinore Row, Wrenfold Parva ", yellow),
    shareText("  Ambershire                      ", yellow),
    shareText("   Thanks, and happy landings!    ", yellow),
    {"*", shareBlank, "*", 0},
    {shareEdge, "", "", 0},
}};

// ---- Cash notice ---------------------------------------------------------------------------
inline constexpr std::string_view copyId = "ZP0193";
inline constexpr std::string_view copyIdLabel = "Copy #ZP0193";
// Ties the two literals together: the label must end in the same six characters as the number. Its
// 12 characters plus two "**" edges also make up the 16 columns of the tab.
static_assert(copyId.size() == 6 && copyIdLabel.size() == 12 && copyIdLabel.ends_with(copyId));

inline constexpr std::string_view cashTab = "****************";
inline constexpr std::string_view cashEdge = "**********************************************************";
inline constexpr std::string_view cashBlank = "                                                        ";

constexpr FramedRow cashText(std::string_view middle) { return {"*", middle, "*", white}; }

// The first two rows form a 16-column tab standing on the left end of the 58-column box. The box's
// top edge also closes the tab, so these three rows must stay together and in this order.
inline constexpr std::array<FramedRow, 20> cashNotice{{
    {cashTab, "", "", 0},
    {"**", copyIdLabel, "**", yellow},
    {cashEdge, "", "", 0},
    {"*", cashBlank, "*", 0},
    cashText(" Want to make a little cash out of this game? Easy!     "),
    cashText("                                                        "),
    cashText(" Give copies of Novacaduceus to your friends, your club "),
    cashText(" and your local bulletin board. Each copy carries the   "),
    cashText(" number on the tab above, so we know where it came from."),
    cashText("                                                        "),
    cashText(" When somebody registers and quotes your copy number,   "),
    cashText(" we post you fifty pence. Ten registrations and you     "),
    cashText(" have your own fee back, and then some!                 "),
    cashText("                                                        "),
    cashText(" Please pass the game on whole, with this notice, and   "),
    cashText(" never charge more than the cost of the disk.           "),
    cashText("                                                        "),
    cashText("              Orrin Pellow, Zandravelle Productions     "),
    {"*", cashBlank, "*", 0},
    {cashEdge, "", "", 0},
}};

// ---- Farewell ------------------------------------------------------------------------------
struct FarewellRow {
  int spaces = 0;
  int colour = 0;  // of the whole row, or of a banner row's edges
  FramedRow text;
};

// The text goes into the left part with middle colour 0, so the whole row takes the one colour
// given.
constexpr FarewellRow picture(int spaces, int colour, std::string_view text) {
  return {spaces, colour, {text, "", "", 0}};
}
// One edge, 27 characters and another edge make 29 columns, the width of the patterned rows above
// and below, which start at the same indent of 26.
constexpr FarewellRow banner(std::string_view middle) { return {26, lightCyan, {"-", middle, "-", white}}; }

// The face above a banner of 29 columns, the feet below it on a line of tildes.
inline constexpr std::array<FarewellRow, 11> farewellRows{{
    picture(31, yellow, "      !!!!!"),
    picture(31, yellow, R"(     (/O-O\))"),
    picture(31, yellow, ".ooo (  U  ) oooo."),
    picture(26, lightCyan, R"(=/=\=/=\=/=\=/=\=/=\=/=\=/=\=)"),
    banner("    Thanks for playing,    "),
    banner(" See you again sometime... "),
    banner("          Bye Bye!         "),
    picture(26, lightCyan, R"(=\=/=\=/=\=/=\=/=\=/=\=/=\=/=)"),
    picture(31, yellow, "    _(_) (_)_"),
    picture(31, yellow, "   (___) (___)"),
    picture(27, brown, "~~~~~~~~~~~~~~~~~~~~~~~~~~~"),
}};

// Runs at compile time and adds up all three parts, so it holds for a full edge kept in the left
// part as well as for a row with separate edges.
constexpr bool framedRowsHaveWidth(std::span<const FramedRow> rows, std::size_t width) {
  return std::all_of(rows.begin(), rows.end(), [width](const FramedRow& row) {
    return row.left.size() + row.middle.size() + row.right.size() == width;
  });
}
// Only rows whose left part is a single "*" are measured. Full edges and the tab's "**" row pass
// unmeasured, which lets the whole cash notice be checked for 56 although the tab's label has 12
// characters.
constexpr bool middlesHaveWidth(std::span<const FramedRow> rows, std::size_t width) {
  return std::all_of(rows.begin(), rows.end(),
                     [width](const FramedRow& row) { return row.left != "*" || row.middle.size() == width; });
}
static_assert(framedRowsHaveWidth(std::span(shareNotice), 36) &&
              middlesHaveWidth(std::span(shareNotice), 34));
// The two tab rows are left out here, being narrower than the box, and get their own check for 16
// columns.
static_assert(framedRowsHaveWidth(std::span(cashNotice).subspan(2), 58) &&
              middlesHaveWidth(std::span(cashNotice), 56));
static_assert(framedRowsHaveWidth(std::span(cashNotice).first(2), 16));
// These checks address rows by position: 3 and 7 are the patterned rows, 4 to 6 the banners, 10
// the line of tildes. Adding or moving a row in the table means changing the indices here too.
static_assert(farewellRows[3].text.left.size() == 29 && farewellRows[7].text.left.size() == 29);
static_assert(farewellRows[4].text.middle.size() == 27 && farewellRows[5].text.middle.size() == 27 &&
              farewellRows[6].text.middle.size() == 27 && farewellRows[10].text.left.size() == 27);

// Clicks for every key; true for Esc, false for Space, and waits on for any other key.
bool waitForSpace(Console& console) {
  console.expect(KeyWait::Space);
  for (;;) {
    const std::string key = nextKey(console);
    keyClick(console);
    if (keys::isEscape(key)) return true;
    // Compares the whole text, so a two-character key never matches, whatever its scan code.
    if (key == " ") return false;
  }
}

}  // namespace

ScreenId showShareNotice(Console& console) {
  // The colours are set before clearing because a cleared screen is filled with the current ones.
  console.setColor(lightCyan, black, grey);
  console.clear();
  console.printLine();
  console.printLine();
  for (const FramedRow& row : shareNotice) printFramedRow(console, 22, lightCyan, row);
  console.setColor(white);
  console.printLine();
  printIndented(console, 33, "Press any key");
  console.expect(KeyWait::AnyKey);
  // The key is kept only to tell Esc from the rest; every other key, including those without a
  // character, leads back to the menu.
  const std::string key = nextKey(console);
  keyClick(console);
  return keys::isEscape(key) ? ScreenId::Farewell : ScreenId::Menu;
}

ScreenId showCashNotice(Console& console) {
  console.clear();
  console.setColor(lightCyan);
  console.printLine();
  for (const FramedRow& row : cashNotice) printFramedRow(console, 11, lightCyan, row);
  console.setColor(white);
  // The prompt is placed absolutely. One blank line and 20 notice rows end on row 21, so row 22
  // stays empty above it; a longer notice would run into the prompt.
  console.locate(23, 29);
  console.printLine("Press <Space> to start");
  return waitForSpace(console) ? ScreenId::Farewell : ScreenId::Menu;
}

ScreenId showFarewell(Console& console) {
  console.setColor(yellow, black, green);
  console.clear();
  console.setTextMode();
  console.clear();
  // Together with the line end that follows, this starts the drawing on row 8, and its 11 rows
  // reach down to row 18.
  console.locate(7, 1);
  console.printLine();
  for (const FarewellRow& row : farewellRows) printFramedRow(console, row.spaces, row.colour, row.text);
  console.expect(KeyWait::AnyKey);
  // The result is dropped on purpose: Esc has no special meaning here, since the only way on is
  // the end of the program.
  nextKey(console);
  console.clear();
  // Changes the colours between the two clears, so that the second one leaves a blank screen in
  // white on black instead of the farewell's colours.
  console.setColor(white, black, black);
  console.clear();
  return ScreenId::ProgramEnd;
}

}  // namespace nova
