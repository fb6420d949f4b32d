// Keys typed ahead of the screens that take one key a step: a burst or a paste never holds
// the game up for long, and the key pressed after it always acts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "flow/screens.h"
#include "mission/mission_state.h"
#include "support/headless.h"

namespace nova::test {
namespace {

constexpr double pastedAt = 1.0, pressedAt = 1.05;
// The PC kept 15 keys, which bounded the delay at about two seconds.
constexpr double longestDelay = 2.5;

struct Case {
  const char* screen;
  std::function<ScreenId(Console&, float&)> show;
  std::string key;  // pressed after the paste
  ScreenId next;
};

TEST(TypeAhead, KeyPressedAfterABurstOrAPasteActsWithinTwoAndAHalfSeconds) {
  const std::vector<Case> cases = {
      {"title", showTitleScreen, "s", ScreenId::Menu},
      {"menu", showMissionMenu, "c", ScreenId::CashNotice},
      {"menu", showMissionMenu, "\x1b", ScreenId::Farewell},
  };
  for (const Case& c : cases) {
    for (const std::size_t pasted : {15u, 16u, 100u, 10000u}) {
      SCOPED_TRACE(std::string(c.screen) + ", " + std::to_string(pasted) + " keys pasted");
      Headless h;
      MissionState mission;
      std::vector<std::string> paste;
      for (std::size_t i = 0; i < pasted; ++i) paste.push_back(std::string(1, static_cast<char>('0' + i % 10)));
      h.terminal.typeAt(pastedAt, paste);
      h.terminal.typeAt(pressedAt, {c.key});
      EXPECT_EQ(c.show(h.console, mission.gravityLevel), c.next);
      EXPECT_LE(h.clock.elapsedSeconds() - pressedAt, longestDelay);
      if (pasted >= 100) {
        EXPECT_GT(h.terminal.bells(), 0) << "a key that finds the store full rings the bell";
      }
    }
  }
}

TEST(TypeAhead, PasteIntoAnEntryFillsItAndWhatIsLeftDrainsQuickly) {
  Headless h;
  MissionState mission;
  // A paste far longer than an entry fills it with the groups of 16 that fit in 255: 15 of
  // them, and the last 8 characters before Enter (3000 = 187 x 16 + 8)...
  std::vector<std::string> paste(3000, "7");
  paste.push_back("\r");
  for (int i = 0; i < 1000; ++i) paste.push_back("8");
  h.terminal.type(paste);
  EXPECT_EQ(h.console.inputLine(), std::string(248, '7'));
  // ...and of the rest, once no entry takes it, no more than a step-by-step screen drains
  // in a moment: the menu meets the Esc typed after it soon.
  h.terminal.typeAt(h.clock.elapsedSeconds() + 0.05, {"\x1b"});
  const double pressed = h.clock.elapsedSeconds() + 0.05;
  EXPECT_EQ(showMissionMenu(h.console, mission.gravityLevel), ScreenId::Farewell);
  EXPECT_LE(h.clock.elapsedSeconds() - pressed, longestDelay);
}

}  // namespace
}  // namespace nova::test
