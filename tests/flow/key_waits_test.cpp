// The waits that only a key ends sleep until the key: however long the player takes, the
// game looks at its input a handful of times, never on a timer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "flow/screen_flow.h"
#include "flow/screens.h"
#include "game/waits.h"
#include "support/headless.h"
#include "support/screen_id_print.h"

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

std::string nameOf(KeyWait what) {
  switch (what) {
    case KeyWait::Nothing: return "nothing";
    case KeyWait::AnyKey: return "any key";
    case KeyWait::Space: return "Space";
    case KeyWait::Choice: return "choice";
    case KeyWait::Entry: return "entry";
  }
  return "?";
}

// What each screen says it waits for while it waits, which the page's tap on the screen goes
// by: Space at a wait for any key or for Space, nothing elsewhere.
TEST(KeyWaits, EachWaitSaysWhatItWaitsFor) {
  using S = ScreenId;
  const std::string esc = keys::character(keys::escape);
  struct Case {
    const char* wait;
    ScreenId screen;
    std::vector<std::pair<double, std::vector<std::string>>> keys;  // typed at those seconds
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"the title", S::Title, {{1, {"s"}}}, {"choice"}},
      {"the title's quit question", S::Title, {{1, {esc}}, {2, {"n"}}, {3, {"s"}}}, {"choice"}},
      {"the menu", S::Menu, {{1, {"y"}}}, {"choice"}},
      {"the instructions", S::Instructions, {{1, {"x"}}}, {"any key"}},
      {"the share notice", S::ShareNotice, {{1, {"x"}}}, {"any key"}},
      {"the cash notice, which other keys leave standing", S::CashNotice, {{1, {"x"}}, {2, {" "}}}, {"Space"}},
      {"the farewell", S::Farewell, {{1, {"x"}}}, {"any key"}},
      {"the entries, then the 7 s of the velocity",
       S::Distribution,
       {{1, entry("1")}, {2, entry("1")}, {3, entry("1")}},
       {"entry", "nothing"}},
      {"the voyage", S::InFlight, {}, {"nothing"}},
      {"the destruction", S::Destruction, {}, {"nothing"}},
      {"a mission's end: its pause, then its prompt", S::MissionEnd, {{7, {"x"}}}, {"nothing", "any key"}},
      {"the error procedure: its pause, then a key", S::Distribution, {{1, {"5", keys::character(keys::ctrlC)}}, {3, {"q"}}},
       {"entry", "nothing", "any key"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    Headless h;
    ScreenFlow flow(h.console);
    h.terminal.setDeadline(120);
    flow.mission().shields = 1000;  // the voyage's storms leave the ship whole
    for (const auto& [at, keys] : c.keys) h.terminal.typeAt(at, keys);
    h.runToExit([&] { flow.step(c.screen); });
    std::vector<std::string> said;
    for (KeyWait what : h.terminal.waitedFor()) said.push_back(nameOf(what));
    EXPECT_EQ(said, c.said);
  }
}

}  // namespace
}  // namespace nova::test
