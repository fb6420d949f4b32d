// The dispatcher run from the title to the end of the program.
#include <gtest/gtest.h>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova {
namespace {

using test::Headless;

// Runs the dispatcher over two whole routes and checks the exit status, the cleared screen and the
// sounds. Each key is tied to a text on the screen that should take it, so a wrong turn leaves the
// later keys untyped. Here S leads to the menu, Esc to the farewell and Q to the end.
TEST(ScreenFlowRun, TitleMenuFarewellEnd) {
  Headless h;
  ScreenFlow flow(h.console);
  h.terminal.typeWhenShown("Press 'S' to", {"s"});
  h.terminal.typeWhenShown("Instructions (Y/N) ?", {"\x1b"});
  h.terminal.typeWhenShown("Bye Bye!", {"q"});
  EXPECT_EQ(h.runToExit([&] { flow.run(); }), 0);
  EXPECT_TRUE(test::screenMatches(h.console.screen(), {}));
  EXPECT_EQ(h.console.screen().foreground(), 15);
  EXPECT_EQ(h.console.screen().background(), 0);
  EXPECT_EQ(h.console.screen().border(), 0);
  EXPECT_EQ(h.clicks(), 1) << "the menu's Esc clicks, the farewell's key does not";
}

TEST(ScreenFlowRun, QuitQuestionEndsWithoutTheFarewell) {
  Headless h;
  ScreenFlow flow(h.console);
  h.terminal.typeWhenShown("Press 'S' to", {"\x1b"});
  h.terminal.typeWhenShown("Really Quit?", {"y"});
  // The flags stay set once a frame has matched, because the final screen is blank and shows
  // nothing of the route taken.
  bool questionShown = false, farewellShown = false;
  h.terminal.onPresent([&](const Screen& s, CursorShape) {
    questionShown = questionShown || test::rowOf(s, 22).find("Really Quit?") != std::string::npos;
    farewellShown = farewellShown || test::rowOf(s, 14).find("Bye Bye!") != std::string::npos;
  });
  EXPECT_EQ(h.runToExit([&] { flow.run(); }), 0);
  EXPECT_TRUE(questionShown) << "the watch saw the screens";
  EXPECT_FALSE(farewellShown);
  EXPECT_TRUE(test::screenMatches(h.console.screen(), {}));
  EXPECT_TRUE(h.speaker.tones.empty());
}

}  // namespace
}  // namespace nova
