// Keys typed ahead of the screens that take one key a step: the store keeps the first 15 in
// the order of typing and refuses the rest with the bell, so a burst or a paste never holds
// the game up for long and its first key always acts.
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

constexpr double pastedAt = 1.0;
// The store holds 15 keys, and the screens that take a key a step take them all within about
// two and a half seconds (the menu, whose step with a key's click lasts a sixth of a second,
// is the slowest): a key pressed two seconds after a burst acts soon after.
constexpr double drainedAfter = 2.0;
constexpr double actsWithin = 0.75;
constexpr std::size_t storeSize = 15;

int refused(std::size_t typed) { return typed > storeSize ? static_cast<int>(typed - storeSize) : 0; }

struct Case {
  const char* screen;
  std::function<ScreenId(Console&, float&)> show;
  std::string key;  // pressed after the paste
  ScreenId next;
};

TEST(TypeAhead, KeyPressedOnceABurstOrAPasteHasDrainedActsSoonAfter) {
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
      const double pressedAt = pastedAt + drainedAfter;
      h.terminal.typeAt(pressedAt, {c.key});
      EXPECT_EQ(c.show(h.console, mission.gravityOrStep), c.next);
      EXPECT_LE(h.clock.elapsedSeconds() - pressedAt, actsWithin);
      EXPECT_EQ(h.terminal.bells(), refused(pasted)) << "each key that finds the store full rings the bell";
    }
  }
}

// A full store keeps the keys typed first, as the PC's keyboard did: the first key of a
// burst acts, whatever follows it.
TEST(TypeAhead, TheFirstKeyOfABurstActsAndEachKeyBeyondTheStoreRingsTheBell) {
  struct Screen {
    const char* name;
    std::function<ScreenId(Console&)> show;
    std::string first;
    double restAfter;  // seconds from the first key to the rest of the burst
    ScreenId next;
  };
  const std::vector<Screen> screens = {
      {"menu, N", [](Console& c) { float step = 1; return showMissionMenu(c, step); }, "n", 0, ScreenId::Distribution},
      {"mission end, Esc in the pause", runMissionEnd, "\x1b", 0.1, ScreenId::Farewell},
  };
  for (const Screen& screen : screens) {
    for (const std::size_t burst : {15u, 16u, 100u}) {
      SCOPED_TRACE(std::string(screen.name) + ", a burst of " + std::to_string(burst));
      Headless h;
      h.terminal.typeAt(pastedAt, {screen.first});
      h.terminal.typeAt(pastedAt + screen.restAfter, std::vector<std::string>(burst - 1, "x"));
      EXPECT_EQ(screen.show(h.console), screen.next);
      EXPECT_EQ(h.terminal.bells(), refused(burst));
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
  const double pressed = h.clock.elapsedSeconds() + drainedAfter;
  h.terminal.typeAt(pressed, {"\x1b"});
  EXPECT_EQ(showMissionMenu(h.console, mission.gravityOrStep), ScreenId::Farewell);
  EXPECT_LE(h.clock.elapsedSeconds() - pressed, actsWithin);
}

}  // namespace
}  // namespace nova::test
