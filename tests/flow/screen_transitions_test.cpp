// Where each key leads from the screens around the missions, and the clicks heard on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "flow/screens.h"
#include "mission/mission_state.h"
#include "support/headless.h"

namespace nova::test {
namespace {

const std::string esc = keys::character(keys::escape);
const std::string f1 = extendedKey(keys::scan::f1);
const std::string cursorUp = extendedKey(keys::scan::up);

struct TransitionCase {
  const char* what;
  ScreenId from;
  std::vector<std::string> keys;  // all typed ahead
  std::vector<ScreenId> path;     // what each screen in turn returns
  int clicks;
};

std::string nameOf(ScreenId id) {
  switch (id) {
    case ScreenId::Title:
      return "Title";
    case ScreenId::Menu:
      return "Menu";
    case ScreenId::Instructions:
      return "Instructions";
    case ScreenId::ShareNotice:
      return "ShareNotice";
    case ScreenId::CashNotice:
      return "CashNotice";
    case ScreenId::Farewell:
      return "Farewell";
    case ScreenId::Distribution:
      return "Distribution";
    case ScreenId::ProgramEnd:
      return "ProgramEnd";
    default:
      return "another stage";
  }
}

std::vector<std::string> namesOf(const std::vector<ScreenId>& ids) {
  std::vector<std::string> names;
  for (ScreenId id : ids) names.push_back(nameOf(id));
  return names;
}

ScreenId runScreen(ScreenId id, Console& console, MissionState& mission) {
  switch (id) {
    case ScreenId::Title:
      return showTitleScreen(console, mission);
    case ScreenId::Menu:
      return showMissionMenu(console, mission);
    case ScreenId::Instructions:
      return showInstructions(console);
    case ScreenId::ShareNotice:
      return showShareNotice(console);
    case ScreenId::CashNotice:
      return showCashNotice(console);
    case ScreenId::Farewell:
      return showFarewell(console);
    default:
      ADD_FAILURE() << "not a screen of this table: " << nameOf(id);
      return ScreenId::ProgramEnd;
  }
}

TEST(ScreenTransitions, KeysLeadWhereTheyShouldWithAClickWhereOneBelongs) {
  using S = ScreenId;
  const std::vector<TransitionCase> cases{
      // Title: no clicks at all; Y and N mean nothing until the question is asked.
      {"title s", S::Title, {"s"}, {S::Menu}, 0},
      {"title S", S::Title, {"S"}, {S::Menu}, 0},
      {"title ignores other keys", S::Title, {"y", "N", "x", f1, "\r", "s"}, {S::Menu}, 0},
      {"title question ignores S", S::Title, {esc, "s", "S", esc, "n", "S"}, {S::Menu}, 0},
      {"title question y", S::Title, {esc, "y"}, {S::ProgramEnd}, 0},
      {"title question Y after others", S::Title, {esc, f1, "q", "Y"}, {S::ProgramEnd}, 0},
      // Menu: a click for every key, then the decision.
      {"menu y", S::Menu, {"y"}, {S::Instructions}, 1},
      {"menu Y", S::Menu, {"Y"}, {S::Instructions}, 1},
      {"menu n", S::Menu, {"n"}, {S::Distribution}, 1},
      {"menu N", S::Menu, {"N"}, {S::Distribution}, 1},
      {"menu c", S::Menu, {"c"}, {S::CashNotice}, 1},
      {"menu C", S::Menu, {"C"}, {S::CashNotice}, 1},
      {"menu s", S::Menu, {"s"}, {S::ShareNotice}, 1},
      {"menu S", S::Menu, {"S"}, {S::ShareNotice}, 1},
      {"menu Esc", S::Menu, {esc}, {S::Farewell}, 1},
      {"menu unhandled keys click", S::Menu, {"x", f1, cursorUp, "\r", " ", "n"}, {S::Distribution}, 6},
      // Instructions: waitForKey, no click for Esc.
      {"instructions key", S::Instructions, {"a"}, {S::Distribution}, 1},
      {"instructions function key", S::Instructions, {f1}, {S::Distribution}, 1},
      {"instructions Esc", S::Instructions, {esc}, {S::Farewell}, 0},
      {"menu Y then a key at once", S::Menu, {"y", "x"}, {S::Instructions, S::Distribution}, 2},
      {"menu Y then Esc at once", S::Menu, {"y", esc}, {S::Instructions, S::Farewell}, 1},
      // Share notice: every key decides, with a click.
      {"share key", S::ShareNotice, {"x"}, {S::Menu}, 1},
      {"share Space", S::ShareNotice, {" "}, {S::Menu}, 1},
      {"share function key", S::ShareNotice, {f1}, {S::Menu}, 1},
      {"share Esc clicks before the farewell", S::ShareNotice, {esc, "x"}, {S::Farewell, S::ProgramEnd}, 1},
      // Cash notice: only Space and Esc decide; everything clicks.
      {"cash Space", S::CashNotice, {" "}, {S::Menu}, 1},
      {"cash Esc", S::CashNotice, {esc}, {S::Farewell}, 1},
      {"cash other keys only click", S::CashNotice, {"x", f1, "\r", "S", " "}, {S::Menu}, 5},
      {"cash Esc after others", S::CashNotice, {"q", cursorUp, esc}, {S::Farewell}, 3},
      // Farewell: any key ends, without a click.
      {"farewell key", S::Farewell, {"x"}, {S::ProgramEnd}, 0},
      {"farewell Esc", S::Farewell, {esc}, {S::ProgramEnd}, 0},
      {"farewell function key", S::Farewell, {f1}, {S::ProgramEnd}, 0},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.what);
    Headless h;
    MissionState mission;
    h.terminal.setDeadline(60);  // a screen still waiting fails the case instead of hanging
    h.terminal.type(c.keys);
    ScreenId id = c.from;
    std::vector<ScreenId> path;
    const int status = h.runToExit([&] {
      for (std::size_t i = 0; i < c.path.size(); ++i) path.push_back(id = runScreen(id, h.console, mission));
    });
    EXPECT_EQ(status, -1) << "a screen was still waiting for a key";
    EXPECT_EQ(namesOf(path), namesOf(c.path));
    EXPECT_EQ(h.clicks(), c.clicks);
    EXPECT_EQ(h.console.pollKey(), "") << "every key typed was taken";
  }
}

}  // namespace
}  // namespace nova::test
