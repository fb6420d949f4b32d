// The share notice, the cash notice and the farewell screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "flow/screens.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova::test {
namespace {

// Holds each notice screen as a pair of tables, text and foreground colour, and compares them with
// what the screen shows while it waits for its key. One table-driven test runs all three screens
// from the state the menu leaves, checking text, colours, border, clicks and the next screen. A
// second test looks at the farewell after its key, when the picture is gone and the console must
// be back to plain colours. Element 0 of a table is screen row 1, so the empty strings at the top
// hold the picture at its height.
const std::vector<std::string> shareNoticeScreen{
    R"()",
    R"()",
    R"(                      ************************************)",
    R"(                      *                                  *)",
    R"(                      *    --==>> Novacaduceus <<==--    *)",
    R"(                      *                                  *)",
    R"(                      ************************************)",
    R"(                      *                                  *)",
    R"(                      *  Converted from the Quillon 48K  *)",
    R"(                      *     by Orrin Pellow, May 1994    *)",
    R"(                      *                                  *)",
    R"(                      *  This game is shareware. If you  *)",
    R"(                      *  like it and want to keep it,    *)",
    R"(                      *  please send a postal order for  *)",
    R"(                      *  four pounds to the address      *)",
    R"(                      *  below. Copy it for friends!     *)",
    R"(                      *  7 Pellinore Row, Wrenfold Parva *)",
    R"(                      *  Ambershire                      *)",
    R"(                      *   Thanks, and happy landings!    *)",
    R"(                      *                                  *)",
    R"(                      ************************************)",
    R"()",
    R"(                                 Press any key)",
};

// Has the shape of shareNoticeScreen, with a hex digit for the foreground under each visible
// character and blanks left blank. The frame is b, the title and credit lines are f and the
// request is e. A change to the wording above needs the same change in word lengths here.
const std::vector<std::string> shareNoticeColours{
    R"()",
    R"()",
    R"(                      bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
    R"(                      b                                  b)",
    R"(                      b    ffffff ffffffffffff ffffff    b)",
    R"(                      b                                  b)",
    R"(                      bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
    R"(                      b                                  b)",
    R"(                      b  fffffffff ffff fff fffffff fff  b)",
    R"(                      b     ff fffff fffffff fff ffff    b)",
    R"(                      b                                  b)",
    R"(                      b  eeee eeee ee eeeeeeeeee ee eee  b)",
    R"(                      b  eeee ee eee eeee ee eeee eee    b)",
    R"(                      b  eeeeee eeee e eeeeee eeeee eee  b)",
    R"(                      b  eeee eeeeee ee eee eeeeeee      b)",
    R"(                      b  eeeeee eeee ee eee eeeeeeee     b)",
    R"(                      b  e eeeeeeeee eeee eeeeeeee eeeee b)",
    R"(                      b  eeeeeeeeee                      b)",
    R"(                      b   eeeeeee eee eeeee eeeeeeeee    b)",
    R"(                      b                                  b)",
    R"(                      bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
    R"()",
    R"(                                 fffff fff fff)",
};

// The small tab in rows 2 and 3 shares its left edge, column 12, with the large frame that starts
// in row 4. The last line of the second paragraph runs right up to the frame, so one more
// character there would push the star out of line.
const std::vector<std::string> cashNoticeScreen{
    R"()",
    R"(           ****************)",
    R"(           **Copy #ZP0193**)",
    R"(           **********************************************************)",
    R"(           *                                                        *)",
    R"(           * Want to make a little cash out of this game? Easy!     *)",
    R"(           *                                                        *)",
    R"(           * Give copies of Novacaduceus to your friends, your club *)",
    R"(           * and your local bulletin board. Each copy carries the   *)",
    R"(           * number on the tab above, so we know where it came from.*)",
    R"(           *                                                        *)",
    R"(           * When somebody registers and quotes your copy number,   *)",
    R"(           * we post you fifty pence. Ten registrations and you     *)",
    R"(           * have your own fee back, and then some!                 *)",
    R"(           *                                                        *)",
    R"(           * Please pass the game on whole, with this notice, and   *)",
    R"(           * never charge more than the cost of the disk.           *)",
    R"(           *                                                        *)",
    R"(           *              Orrin Pellow, Zandravelle Productions     *)",
    R"(           *                                                        *)",
    R"(           **********************************************************)",
    R"()",
    R"(                            Press <Space> to start)",
};

// Here the tab's text is e, while the body and the prompt are f. Where text touches the frame the
// digits change without a gap: the row that ends in "from.*" above ends in fffffb, five for the
// word and its full stop and one for the star.
const std::vector<std::string> cashNoticeColours{
    R"()",
    R"(           bbbbbbbbbbbbbbbb)",
    R"(           bbeeee eeeeeeebb)",
    R"(           bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
    R"(           b                                                        b)",
    R"(           b ffff ff ffff f ffffff ffff fff ff ffff fffff fffff     b)",
    R"(           b                                                        b)",
    R"(           b ffff ffffff ff ffffffffffff ff ffff ffffffff ffff ffff b)",
    R"(           b fff ffff fffff ffffffff ffffff ffff ffff fffffff fff   b)",
    R"(           b ffffff ff fff fff ffffff ff ff ffff fffff ff ffff fffffb)",
    R"(           b                                                        b)",
    R"(           b ffff ffffffff fffffffff fff ffffff ffff ffff fffffff   b)",
    R"(           b ff ffff fff fffff ffffff fff fffffffffffff fff fff     b)",
    R"(           b ffff ffff fff fff fffff fff ffff fffff                 b)",
    R"(           b                                                        b)",
    R"(           b ffffff ffff fff ffff ff ffffff ffff ffff fffffff fff   b)",
    R"(           b fffff ffffff ffff ffff fff ffff ff fff fffff           b)",
    R"(           b                                                        b)",
    R"(           b              fffff fffffff fffffffffff fffffffffff     b)",
    R"(           b                                                        b)",
    R"(           bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
    R"()",
    R"(                            fffff fffffff ff fffff)",
};

// Raw strings let the backslashes of the drawing stand as they are. A literal ends at the first
// closing bracket followed directly by a quote, so a row whose picture ends in a bracket has two:
// the first is drawn, the second closes the string.
const std::vector<std::string> farewellScreen{
    R"()",
    R"()",
    R"()",
    R"()",
    R"()",
    R"()",
    R"()",
    R"(                                     !!!!!)",
    R"(                                    (/O-O\))",
    R"(                               .ooo (  U  ) oooo.)",
    R"(                          =/=\=/=\=/=\=/=\=/=\=/=\=/=\=)",
    R"(                          -    Thanks for playing,    -)",
    R"(                          - See you again sometime... -)",
    R"(                          -          Bye Bye!         -)",
    R"(                          =\=/=\=/=\=/=\=/=\=/=\=/=\=/=)",
    R"(                                   _(_) (_)_)",
    R"(                                  (___) (___))",
    R"(                           ~~~~~~~~~~~~~~~~~~~~~~~~~~~)",
};

const std::vector<std::string> farewellColours{
    R"()",
    R"()",
    R"()",
    R"()",
    R"()",
    R"()",
    R"()",
    R"(                                     eeeee)",
    R"(                                    eeeeeee)",
    R"(                               eeee e  e  e eeeee)",
    R"(                          bbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
    R"(                          b    ffffff fff ffffffff    b)",
    R"(                          b fff fff fffff fffffffffff b)",
    R"(                          b          fff ffff         b)",
    R"(                          bbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
    R"(                                   eeee eeee)",
    R"(                                  eeeee eeeee)",
    R"(                           666666666666666666666666666)",
};

// Each screen as it stands while it waits for its key, drawn over what the menu leaves.
TEST(NoticeScreens, EachShowsItsTextInItsColoursOnItsBorderUntilItsKey) {
  // One row of the table is one full run of a screen, from the call to the key that ends it.
  const struct {
    const char* name;
    // A plain function pointer is enough, since all three screens take just the console and return
    // where to go next.
    ScreenId (*show)(Console&);
    // The key must be one that the screen accepts, or the call would go on waiting. The cash
    // notice is therefore given a space, where the other two take x.
    std::string key;
    ScreenId next;
    // References, so the tables are not copied for each case. They are bound to the constants
    // above, which live as long as the program.
    const std::vector<std::string>& rows;
    const std::vector<std::string>& colours;
    // The cash notice expects 3, the value set before the call, which shows that it leaves the
    // border alone. The other two expect 8 and 2, which can only come from the screens themselves.
    int border;
    // The farewell's key makes no click; the keys of the other two make one each.
    int clicks;
  } cases[] = {
      {"share notice", showShareNotice, "x", ScreenId::Menu, shareNoticeScreen, shareNoticeColours, 8, 1},
      {"cash notice keeps the menu's border", showCashNotice, " ", ScreenId::Menu, cashNoticeScreen,
       cashNoticeColours, 3, 1},
      {"farewell", showFarewell, "x", ScreenId::ProgramEnd, farewellScreen, farewellColours, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new console for each case starts the click count at zero and keeps one screen's drawing
    // out of the next.
    Headless h;
    h.console.setColor(7, 0, 3);  // what the menu leaves
    Screen shown;
    // Stores the screen as it stands during the wait and then types the key. The stored copy is
    // needed because the farewell wipes its picture before it returns, so the live screen would be
    // too late to check.
    h.terminal.typeOnceShown(shown, {c.key});
    EXPECT_EQ(c.show(h.console), c.next);
    EXPECT_TRUE(screenMatches(shown, c.rows));
    EXPECT_TRUE(foregroundsMatch(shown, c.colours));
    EXPECT_EQ(shown.border(), c.border);
    EXPECT_EQ(h.clicks(), c.clicks);
  }
}

// Looks at what is left after the key, where the test above looks at the picture before it.
TEST(Farewell, LeavesACleanScreenInWhiteOnBlack) {
  Headless h;
  // Foreground 7 and border 3 differ from the 15 and 0 expected at the end, so those two checks
  // cannot pass on values that were simply left over.
  h.console.setColor(7, 0, 3);
  // The key is tied to the farewell's last line of words, so it comes only after the sign has been
  // drawn.
  h.terminal.typeWhenShown("Bye Bye!", {"x"});
  EXPECT_EQ(showFarewell(h.console), ScreenId::ProgramEnd);
  // Read from the live console after the call has returned, not from a copy taken during the wait.
  const Screen& end = h.console.screen();
  // An empty list of rows stands for a screen with no text at all.
  EXPECT_TRUE(screenMatches(end, {}));
  EXPECT_EQ(end.foreground(), 15);
  EXPECT_EQ(end.background(), 0);
  // The picture itself had border 2, so the farewell has to set the border a second time on its
  // way out.
  EXPECT_EQ(end.border(), 0);
}

}  // namespace
}  // namespace nova::test
