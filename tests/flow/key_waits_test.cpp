// The waits that only a key ends sleep until the key: however long the player takes, the
// game looks at its input a handful of times, never on a timer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "flow/screens.h"
#include "game/waits.h"
#include "support/headless.h"

namespace nova::test {
namespace {

TEST(KeyWaits, AKeyWaitSleepsUntilTheKeyWithoutWakingInBetween) {
  struct Case {
    const char* wait;
    std::function<void(Console&)> run;
    double keyAt;  // seconds: the key comes this long after the wait began, or later
  };
  const std::vector<Case> cases = {
      {"the instructions", [](Console& c) { showInstructions(c); }, 20},
      {"the cash notice", [](Console& c) { showCashNotice(c); }, 20},
      {"the farewell", [](Console& c) { showFarewell(c); }, 20},
      {"a mission's end, after its pause", [](Console& c) { runMissionEnd(c); }, 25},
      {"an entry", [](Console& c) { c.inputLine(); }, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    Headless h;
    // Space goes on everywhere, Enter ends the entry; the farewell ends the program.
    h.terminal.typeAt(c.keyAt, {" ", "\r"});
    const int waitsBefore = h.terminal.waits();
    h.runToExit([&] { c.run(h.console); });
    EXPECT_GE(h.clock.elapsedSeconds(), c.keyAt);
    // A pause before the wait (the mission's end waits out 5 s) takes its own few wake-ups.
    EXPECT_LE(h.terminal.waits() - waitsBefore, 12) << "the key wait slept " << c.keyAt << " s in pieces";
  }
}

TEST(KeyWaits, TheQuitQuestionSleepsUntilAKey) {
  Headless h;
  float step = 0;
  h.terminal.typeAt(1.0, {keys::character(keys::escape)});
  h.terminal.typeAt(60.0, {"n"});
  h.terminal.typeAt(61.0, {"s"});
  int waitsAtQuestion = -1;
  h.terminal.onPresent([&](const Screen&, CursorShape) {
    if (waitsAtQuestion < 0 && h.clock.elapsedSeconds() > 1.0) waitsAtQuestion = h.terminal.waits();
  });
  ASSERT_EQ(showTitleScreen(h.console, step), ScreenId::Menu);
  // 59 s at the question, then a second of credits (8 steps of a few waits each).
  EXPECT_LE(h.terminal.waits() - waitsAtQuestion, 60);
}

}  // namespace
}  // namespace nova::test
