// Where each screen and stage leads, through the dispatcher's own steps: the table of
// transitions written as data (from a screen, the keys typed or the numbers it finds, the
// screens that follow), the clicks heard on the way, and the names the error note gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/fault.h"
#include "console/keys.h"
#include "flow/screen_flow.h"
#include "mission/mission_state.h"
#include "support/golden.h"
#include "support/headless.h"
#include "support/screen_id_print.h"

namespace nova::test {
namespace {

using S = ScreenId;

const std::string esc = keys::character(keys::escape);
const std::string f1 = extendedKey(keys::scan::f1);
const std::string cursorUp = extendedKey(keys::scan::up);

// Every screen and stage as the error note names it: "Overflow in Orbit".
const struct {
  ScreenId id;
  const char* name;
} notedNames[] = {
    {S::Title, "Title"},
    {S::Menu, "Menu"},
    {S::Instructions, "Instructions"},
    {S::ShareNotice, "ShareNotice"},
    {S::CashNotice, "CashNotice"},
    {S::Farewell, "Farewell"},
    {S::Distribution, "Distribution"},
    {S::InFlight, "InFlight"},
    {S::Destruction, "Destruction"},
    {S::Arrival, "Arrival"},
    {S::Drift, "Drift"},
    {S::Orbit, "Orbit"},
    {S::Crater, "Crater"},
    {S::ShootingStar, "ShootingStar"},
    {S::Landed, "Landed"},
    {S::MissionEnd, "MissionEnd"},
    {S::ProgramEnd, "ProgramEnd"},
};

std::string notedName(ScreenId id) {
  for (const auto& n : notedNames) {
    if (n.id == id) return n.name;
  }
  return "?";
}

TEST(ScreenNames, AsTheErrorNoteGivesThem) {
  for (const auto& n : notedNames) EXPECT_EQ(screenName(n.id), n.name);
}

std::vector<std::string> amounts(std::initializer_list<const char*> typed) {
  std::vector<std::string> keys;
  for (const char* amount : typed) {
    const auto one = entry(amount);
    keys.insert(keys.end(), one.begin(), one.end());
  }
  return keys;
}

// The numbers a stage finds in the mission state when it starts.
MissionState voyage(float velocity, float shields) {
  MissionState m;
  m.distance = 200;
  m.lifeSupport = 100;
  m.velocity = velocity;
  m.shields = shields;
  return m;
}

MissionState arrival(float timeLimit, float lifeSupport) {
  MissionState m;
  m.distance = 200;
  m.velocity = 10;  // 20 days
  m.timeLimit = timeLimit;
  m.lifeSupport = lifeSupport;
  return m;
}

MissionState inOrbit() {
  MissionState m;
  m.surplus = 300;
  return m;
}

struct TransitionCase {
  const char* what;
  ScreenId from;
  std::vector<std::string> keys;  // all typed ahead
  std::vector<ScreenId> path;     // what each step in turn returns
  int clicks;
  MissionState mission = {};      // what the stage finds
};

TEST(ScreenTransitions, EachScreenLeadsWhereItsKeysOrItsNumbersSay) {
  const std::vector<TransitionCase> cases{
      // Title: no clicks at all; Y and N mean nothing until the question is asked.
      {"title s", S::Title, {"s"}, {S::Menu}, 0},
      {"title S", S::Title, {"S"}, {S::Menu}, 0},
      {"title ignores other keys", S::Title, {"y", "N", "x", f1, "\r", "s"}, {S::Menu}, 0},
      {"title question ignores S; n goes back", S::Title, {esc, "s", "S", esc, "n", "S"}, {S::Menu}, 0},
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
      // The mission: each stage goes on by the numbers it finds or makes.
      {"a valid allocation", S::Distribution, amounts({"1", "1", "1"}), {S::InFlight}, 0},
      // Begun at noon, a voyage opens with an asteroid storm.
      {"storm breaks the shields", S::InFlight, {}, {S::Destruction}, 0, voyage(10, 1)},
      {"all turns done, velocity 1 or more", S::InFlight, {}, {S::Arrival}, 0, voyage(10, 1000)},
      {"all turns done, velocity below 1", S::InFlight, {}, {S::Drift}, 0, voyage(0.5f, 1000)},
      {"animation finished", S::Destruction, {}, {S::MissionEnd}, 0},
      {"arrival in time, crew alive", S::Arrival, {}, {S::Orbit}, 0, arrival(20, 1)},
      {"arrival late", S::Arrival, {}, {S::MissionEnd}, 0, arrival(19, 100)},
      {"arrival with life support below 1", S::Arrival, {}, {S::MissionEnd}, 0, arrival(20, 0.5f)},
      {"drift told", S::Drift, {}, {S::MissionEnd}, 0},
      // The level rolls 1 to 15: 0 for the boosters is always too little, 120 always enough.
      {"boosters too weak", S::Orbit, amounts({"0", "200"}), {S::Crater}, 0, inOrbit()},
      {"heat shield too weak", S::Orbit, amounts({"120", "0"}), {S::ShootingStar}, 0, inOrbit()},
      {"both strong enough", S::Orbit, amounts({"120", "121"}), {S::Landed}, 0, inOrbit()},
      {"crater told", S::Crater, {}, {S::MissionEnd}, 0},
      {"shooting star told", S::ShootingStar, {}, {S::MissionEnd}, 0},
      {"landing told", S::Landed, {}, {S::MissionEnd}, 0, inOrbit()},
      {"mission end key", S::MissionEnd, {"x"}, {S::Menu}, 1},
      {"mission end Esc", S::MissionEnd, {esc}, {S::Farewell}, 0},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.what);
    Headless h;
    ScreenFlow flow(h.console);
    flow.mission() = c.mission;
    h.terminal.setDeadline(60);  // a screen still waiting fails the case instead of hanging
    h.terminal.type(c.keys);
    ScreenId id = c.from, last = c.from;
    std::vector<ScreenId> path;
    const int status = h.runToExit([&] {
      for (std::size_t i = 0; i < c.path.size(); ++i) path.push_back(id = flow.step(last = id));
    });
    EXPECT_EQ(status, -1) << "a screen was still waiting for a key";
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(h.clicks(), c.clicks);
    EXPECT_EQ(h.console.pollKey(), "") << "every key typed was taken";

    // A fault now is noted as raised in the screen the dispatcher ran last.
    h.terminal.typeAt(h.clock.elapsedSeconds() + 1, {"k"});
    EXPECT_EQ(h.runToExit([&] { h.console.fail(FaultKind::Overflow); }), 1);
    const std::vector<std::string> rows = screenRows(h.console.screen());
    const std::string note = "Overflow in " + notedName(last);
    EXPECT_NE(std::find(rows.begin(), rows.end(), note), rows.end()) << note;
  }
}

}  // namespace
}  // namespace nova::test
