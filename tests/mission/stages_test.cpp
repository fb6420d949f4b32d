// The voyage, the arrival report, the drift and the landing at the boundaries of their rules.
#include <gtest/gtest.h>

#include <cmath>

#include "console/console.h"
#include "console/random.h"
#include "mission/mission_state.h"
#include "mission/stages.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova {
namespace {

using test::entry;
using test::Headless;
using test::rowOf;

constexpr std::int64_t hundredths(long h) { return static_cast<std::int64_t>(h) * 10000; }

// ---- Voyage ---------------------------------------------------------------------------

// What a voyage started at a clock reading will roll, worked out from the random source
// alone, to pick the readings that give the cases below.
struct Voyage {
  int turns = 0;
  std::vector<int> kinds;    // one per event
  std::vector<int> amounts;  // the whole amount each event drew (0 for engine trouble)
};

Voyage predict(long clock) {
  RandomSource r;
  r.reseed(static_cast<float>(static_cast<long double>(clock) / 100));
  Voyage v;
  v.turns = static_cast<int>(std::floor(static_cast<long double>(r.next(1)) * 9)) + 7;
  for (int t = 0; t < v.turns; ++t) {
    if (r.next(1) > 0.6f) continue;
    const int kind = static_cast<int>(std::floor(static_cast<long double>(r.next(1)) * 4)) + 1;
    v.kinds.push_back(kind);
    const long double amount = r.next(kind == 3 ? 0 : 1);
    v.amounts.push_back(kind == 1   ? static_cast<int>(std::floor(amount * 40)) + 20
                        : kind == 2 ? static_cast<int>(std::floor(amount * 20)) + 1
                        : kind == 4 ? static_cast<int>(std::floor(amount * 40 + 20))
                                    : 0);
    if (kind == 3) v.amounts.back() = 0;
  }
  return v;
}

template <typename Pred>
std::vector<long> findClocks(Pred pred, std::size_t count) {
  std::vector<long> found;
  for (long c = 4320000; c < 8640000 && found.size() < count; ++c) {
    if (pred(predict(c), c)) found.push_back(c);
  }
  return found;
}

struct InFlight {
  Headless h;
  MissionState m;
  explicit InFlight(long clock) : h(hundredths(clock)) {
    m.distance = 200;
    m.velocity = 10;
    m.lifeSupport = 100;
    m.shields = 1e30f;
  }
  ScreenId run() { return runInFlight(h.console, m); }
};

bool firstTurnIsAStorm(const Voyage& v, long c) {
  const Voyage again = predict(c);
  return !v.kinds.empty() && v.kinds[0] == 1 && again.turns > 0 &&
         [&] {  // the storm is on turn 1: the first chance draw was an event
           RandomSource r;
           r.reseed(static_cast<float>(static_cast<long double>(c) / 100));
           r.next(1);
           return r.next(1) <= 0.6f;
         }();
}

TEST(Voyage, FirstStormAgainstTheShields) {
  std::vector<int> damages;
  const auto clocks = findClocks(
      [&](const Voyage& v, long c) {
        if (!firstTurnIsAStorm(v, c) || std::count(damages.begin(), damages.end(), v.amounts[0])) return false;
        damages.push_back(v.amounts[0]);
        return true;
      },
      6);
  ASSERT_EQ(clocks.size(), 6u);
  for (long c : clocks) {
    const int damage = predict(c).amounts[0];
    SCOPED_TRACE("clock " + std::to_string(c) + " damage " + std::to_string(damage));
    const struct {
      float shields;
      bool destroyed;
    } cases[] = {{20, true}, {60, false}, {static_cast<float>(damage), true}, {damage + 0.5f, false}};
    for (const auto& k : cases) {
      SCOPED_TRACE(k.shields);
      InFlight f(c);
      f.m.shields = k.shields;
      const ScreenId next = f.run();
      if (k.destroyed) {
        EXPECT_EQ(next, ScreenId::Destruction);
        EXPECT_EQ(f.h.clock.now(), 0) << "no pause after the storm that breaks the shields";
        EXPECT_EQ(rowOf(f.h.console.screen(), 7), "                 Asteroid storm        -    Sheilds are damaged.");
        EXPECT_EQ(rowOf(f.h.console.screen(), 8), "");
      } else {
        EXPECT_GT(f.h.clock.now(), 0) << "the first turn's pause came: the ship survived the storm";
      }
    }
  }
}

TEST(Voyage, EngineTroubleSlowsTheShip) {
  auto engineTroubles = [](const Voyage& v) { return std::count(v.kinds.begin(), v.kinds.end(), 3); };
  const long once = findClocks([&](const Voyage& v, long) { return engineTroubles(v) == 1; }, 1).at(0);
  const struct {
    float velocity, after;
    ScreenId next;
  } cases[] = {{1, 0.4f, ScreenId::Drift}, {2, 1.3f, ScreenId::Arrival}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.velocity);
    InFlight f(once);
    f.m.velocity = k.velocity;
    EXPECT_EQ(f.run(), k.next);
    EXPECT_FLOAT_EQ(f.m.velocity, k.after);
  }
  const long thrice = findClocks([&](const Voyage& v, long) { return engineTroubles(v) == 3; }, 1).at(0);
  InFlight f(thrice);
  f.run();
  EXPECT_FLOAT_EQ(f.m.velocity, 5.935f) << "10, then 8.5, 7.15, 5.935";
}

TEST(Voyage, EffectsOfBreakdownsAndXRays) {
  const long c = findClocks(
      [](const Voyage& v, long) {
        return std::count(v.kinds.begin(), v.kinds.end(), 2) >= 1 && std::count(v.kinds.begin(), v.kinds.end(), 4) >= 1;
      },
      1).at(0);
  const Voyage v = predict(c);
  int delay = 0, damage = 0;
  for (std::size_t i = 0; i < v.kinds.size(); ++i) {
    if (v.kinds[i] == 2) delay += v.amounts[i];
    if (v.kinds[i] == 4) damage += v.amounts[i];
  }
  InFlight f(c);
  f.run();
  EXPECT_EQ(f.m.distance, 200 + delay);
  EXPECT_EQ(f.m.lifeSupport, 100 - damage);
  EXPECT_EQ(f.m.eventCount, v.turns);
}

TEST(Voyage, FifteenTurnsOfEventsEndOnRow21) {
  // The reading 434323.22 s rolls 15 turns, each with an event.
  InFlight f(4342322);
  EXPECT_EQ(f.run(), ScreenId::Arrival);
  EXPECT_EQ(f.m.eventCount, 15);
  // The stage clears the screen when it ends; look at it just before.
  InFlight again(4342322);
  std::vector<std::string> last;
  again.h.terminal.typeWhen(
      [&](const Screen& s) {
        if (!rowOf(s, 21).empty()) last = test::screenRows(s);
        return false;
      },
      {});
  again.run();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last[3], "");
  EXPECT_EQ(last[4], "                              In-flight problems");
  EXPECT_EQ(last[5], "");
  for (int row = 7; row <= 21; ++row) EXPECT_EQ(last[row - 1].substr(0, 17), std::string(17, ' ')) << row;
  EXPECT_EQ(last[21], "");
  EXPECT_NEAR(f.h.clock.elapsedSeconds(), 15 * 1.5 + 5, 0.05);
}

TEST(Voyage, QuietTurnsPrintNothingAndStillTakeTheirTime) {
  const long c = findClocks([](const Voyage& v, long) { return v.kinds.empty(); }, 1).at(0);
  InFlight f(c);
  std::vector<std::string> shown;
  f.h.terminal.typeWhen(
      [&](const Screen& s) {
        shown = test::screenRows(s);
        return false;
      },
      {});
  EXPECT_EQ(f.run(), ScreenId::Arrival);
  EXPECT_EQ(shown[6], "");
  EXPECT_NEAR(f.h.clock.elapsedSeconds(), predict(c).turns * 1.5 + 5, 0.05);
  EXPECT_EQ(f.h.console.screen().border(), 4);
}

// ---- Arrival and drift ----------------------------------------------------------------

MissionState arriving(float distance, float velocity, float timeLimit, float lifeSupport) {
  MissionState m;
  m.distance = distance;
  m.velocity = velocity;
  m.timeLimit = timeLimit;
  m.lifeSupport = lifeSupport;
  return m;
}

TEST(Arrival, TimeAndCrewDecideWhetherTheShipGoesIntoOrbit) {
  const struct {
    const char* name;
    MissionState m;
    std::vector<std::string> lines;  // rows 5 on
    ScreenId next;
  } cases[] = {
      {"on time", arriving(200, 10, 20, 1), {"          Arrived in 20 days", "          Right on time!"}, ScreenId::Orbit},
      {"one day late",
       arriving(210, 10, 20, 50),
       {"          Arrived in 21 days", "           1 days late !",
        "          You took too long to get there, It was too late",
        "           for the medical supplies to be any help."},
       ScreenId::MissionEnd},
      {"early, half a unit of life support",
       arriving(150, 1.3f, 200, 0.5f),
       {"          Arrived in 115 days", "           85 days early", "          Life support inactive - you are dead"},
       ScreenId::MissionEnd},
      {"one day early", arriving(199, 10, 20, 1), {"          Arrived in 19 days", "           1 days early"},
       ScreenId::Orbit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h;
    MissionState m = c.m;
    EXPECT_EQ(runArrival(h.console, m), c.next);
    std::vector<std::string> rows = {"", "                                 Novacaduceus",
                                     "                                 ~~~~~~~~~~~~", ""};
    rows.insert(rows.end(), c.lines.begin(), c.lines.end());
    EXPECT_TRUE(test::screenMatches(h.console.screen(), rows));
    EXPECT_EQ(h.console.screen().cursorRow(), static_cast<int>(rows.size()) + 1);
  }
}

TEST(Drift, SurplusAboveTwentyIsRescued) {
  const std::pair<float, std::string> cases[] = {
      {20, "             Years later you are found frozen and fully preserved"},
      {20.5f, "                But luckily you get rescued a week later after"}};
  for (const auto& [surplus, line] : cases) {
    SCOPED_TRACE(surplus);
    Headless h;
    MissionState m;
    m.surplus = surplus;
    EXPECT_EQ(runDrift(h.console, m), ScreenId::MissionEnd);
    EXPECT_EQ(rowOf(h.console.screen(), 20), line);
    EXPECT_EQ(h.console.screen().cursorRow(), 22);
    EXPECT_EQ(h.console.screen().cell(19, 23).fg, 10);
  }
}

// ---- Landing --------------------------------------------------------------------------

// Reseeds the console so that the orbit rolls `level`.
void seedForLevel(Console& console, int level) {
  for (double v = 0;; v += 1) {
    RandomSource r = console.randomSource();
    r.reseed(v);
    if (static_cast<int>(std::floor(static_cast<long double>(r.next(1)) * 15)) + 1 == level) {
      console.seedRandom(v);
      return;
    }
  }
}

struct Orbit {
  Headless h;
  MissionState m;
  Orbit(int level, float surplus) {
    seedForLevel(h.console, level);
    m.surplus = surplus;
  }
  // Each pair of entries in turn.
  ScreenId run(const std::vector<std::pair<std::string, std::string>>& pairs) {
    double at = 0.1;
    for (const auto& [boosters, heat] : pairs) {
      h.terminal.typeAt(at, entry(boosters));
      h.terminal.typeAt(at + 0.05, entry(heat));
      at += 0.1;
    }
    return runOrbit(h.console, m);
  }
};

TEST(Landing, LevelsAndLabels) {
  const struct {
    int level;
    const char *gravity, *atmosphere;
  } cases[] = {{1, "Low", "Low"},       {5, "Low", "Low"},       {6, "Medium", "Low"},  {7, "Medium", "Low"},
               {8, "Medium", "Medium"}, {11, "Medium", "Medium"}, {12, "High", "High"}, {15, "High", "High"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Orbit o(c.level, 500);
    o.run({{"0", "0"}});
    EXPECT_EQ(o.m.gravityLevel, c.level);
    EXPECT_EQ(o.m.atmosphereLevel, c.level) << "the atmosphere repeats the gravity's draw";
    EXPECT_EQ(o.m.gravityLabel, c.gravity);
    EXPECT_EQ(o.m.atmosphereLabel, c.atmosphere);
  }
}

TEST(Landing, BoostersThenHeatShieldDecide) {
  const int L = 3;
  const struct {
    const char *boosters, *heat;
    ScreenId next;
  } cases[] = {
      {"23", "100", ScreenId::Crater},       {"24", "24", ScreenId::ShootingStar}, {"24", "24.5", ScreenId::Landed},
      {"24", "25", ScreenId::Landed},        {"0", "0", ScreenId::Crater},          {"", "", ScreenId::Crater},
      {"150", "150", ScreenId::Landed},  // the whole surplus
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.boosters) + "/" + c.heat);
    Orbit o(L, 300);
    EXPECT_EQ(o.run({{c.boosters, c.heat}}), c.next);
    EXPECT_EQ(o.h.console.screen().cursorRow(), 3);
    EXPECT_EQ(o.h.console.screen().cursorCol(), 1);
    EXPECT_EQ(rowOf(o.h.console.screen(), 8), "") << "cleared";
  }
}

TEST(Landing, OrbitBlockOverTheReportAndReprintedInPlace) {
  Orbit o(9, 202);
  o.h.console.locate(5, 11);
  o.h.console.printLine("Arrived in 18 days");
  o.h.console.spaces(10);
  o.h.console.printLine("5 days early");
  // A negative entry, then a pair above the surplus, then a landing.
  const char* typed[] = {"-1", "5", "150", "53", "80", "90"};
  for (int i = 0; i < 5; ++i) o.h.terminal.typeAt(0.1 * (i + 1), entry(typed[i]));
  o.h.terminal.typeAt(0.6, test::keysOf(typed[5]));
  o.h.terminal.typeAt(0.7, {"\r"});
  std::vector<std::string> lastAsk;
  o.h.terminal.typeWhen(
      [&](const Screen& s) {
        if (lastAsk.empty() && rowOf(s, 13) == "          How much energy to heat sheild? 90") lastAsk = test::screenRows(s);
        return false;
      },
      {});
  EXPECT_EQ(runOrbit(o.h.console, o.m), ScreenId::Landed);
  EXPECT_FLOAT_EQ(o.m.boosters, 80);
  EXPECT_FLOAT_EQ(o.m.shields, 90);
  EXPECT_TRUE(test::screenMatches(o.h.console.screen(), {}));
  ASSERT_EQ(lastAsk.size(), 25u);
  const std::vector<std::string> expected = {
      "",
      "",
      "",
      "",
      "          Arrived in 18 days",
      "          5 days early",
      "",
      "          You are now orbiting the planet",
      "          Surplus energy = 202",
      "          Gravity - Medium",
      "          Atmosphere - Medium",
      "          How much energy to boosters? 800",  // "80" typed over "150"
      "          How much energy to heat sheild? 90",
  };
  for (std::size_t row = 0; row < expected.size(); ++row) EXPECT_EQ(lastAsk[row], expected[row]) << row + 1;
}

TEST(Landing, EntriesThatCannotBeStoredAreAskedAgainNotFatal) {
  for (const char* typed : {"1E39", "-1E39", "1E400", "1.5%", "2.5&"}) {
    SCOPED_TRACE(typed);
    Orbit o(3, 300);
    EXPECT_EQ(o.run({{typed, "0"}, {"0", typed}, {"24", "25"}}), ScreenId::Landed);
    EXPECT_FLOAT_EQ(o.m.boosters, 24);
  }
}

TEST(Landing, DoorNeedsMoreThanTwentyLeft) {
  const std::pair<float, std::string> cases[] = {
      {69, "             Pity you don't have enough energy to open the door !"},
      {70, "               The supplies will now help the treat the sick"}};
  for (const auto& [surplus, line] : cases) {
    SCOPED_TRACE(surplus);
    Headless h;
    MissionState m;
    m.surplus = surplus;
    m.boosters = 24;
    m.shields = 25;
    h.console.locate(3, 1);
    EXPECT_EQ(runLanded(h.console, m), ScreenId::MissionEnd);
    EXPECT_EQ(rowOf(h.console.screen(), 18), line);
  }
}

}  // namespace
}  // namespace nova
