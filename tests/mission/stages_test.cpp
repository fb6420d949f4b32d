// The voyage, the arrival report, the drift and the landing at the boundaries of their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "mission/mission_state.h"
#include "mission/stages.h"
#include "support/golden.h"
#include "support/headless.h"
#include "support/screen_id_print.h"

namespace nova {
namespace {

using test::entry;
using test::Headless;
using test::rowOf;

// ---- Voyage ---------------------------------------------------------------------------

// A time of day written "hh:mm:ss.cc", in microseconds since midnight.
std::int64_t timeOfDay(const char* text) {
  // Works in hundredths until the last step: "12:00:04.60" is 4,320,460 hundredths, or
  // 43,204,600,000 microseconds. The 60LL makes the whole product 64-bit. The fraction is read as
  // a whole number, so it needs both digits: ".6" would count as 6 hundredths, not 60.
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  std::sscanf(text, "%d:%d:%d.%d", &hours, &minutes, &seconds, &hundredths);
  return (((hours * 60LL + minutes) * 60 + seconds) * 100 + hundredths) * 10000;
}

// Voyages recorded once from the stage itself, each begun at its time of day on a fresh
// console from distance 200, velocity 10, life support 100 and shields 1000 (more than any
// voyage wears off). One token per turn: "." nothing happened; "S37" an asteroid storm took
// 37 off the shields; "B5" a computer breakdown added 5 to the distance; "E8.5" engine
// trouble left the velocity at 8.5; "X41" X-rays took 41 off life support.
struct RecordedVoyage {
  const char* startsAt;
  // The numbers hold only for the starting values given above. A test that changes velocity or
  // shields takes the start time from here and works out its own result.
  const char* turns;
  ScreenId next;
};

// Order matters to withEngineTroubles, which takes the first match. The tests need a voyage with
// no engine trouble, one with a single trouble and one with three, and the storm test uses the
// voyages that open with an S.
const RecordedVoyage voyages[] = {
    {"12:00:00.00", "S35 B5 B20 S59 . . . X46 . E8.5 B14", ScreenId::Arrival},
    {"12:00:04.60", "S42 B4 X40 . X39 . .", ScreenId::Arrival},
    {"12:00:10.16", "S22 X42 . . E8.5 . . .", ScreenId::Arrival},
    {"12:00:12.16", "S59 . E8.5 X46 . . . .", ScreenId::Arrival},
    {"12:00:29.50", "S26 E8.5 . E7.15 . . B4 E5.935 .", ScreenId::Arrival},
    {"12:31:44.00", "S20 . . B19 X33 . E8.5", ScreenId::Arrival},
    {"12:02:22.69", ". . . . . . .", ScreenId::Arrival},
    // Fifteen turns, each with an event: the last line stands on row 21.
    {"12:03:43.22", "B15 B4 B4 S57 E8.5 S54 S44 B10 X34 S56 E7.15 S38 X45 X56 B7", ScreenId::Arrival},
    // Nine engine troubles bring velocity 10 below 1.
    {"12:30:53.78",
     "E8.5 E7.15 E5.935 S30 X24 . E4.8415 E3.85735 B19 E2.97161 E2.17445 S28 E1.45701 S38 E0.811307",
     ScreenId::Drift},
};

// For S, B and X the number is a change, for E it is the new value itself, so a reader must
// subtract or add the former and assign the latter.
struct Turn {
  char kind;     // '.', 'S', 'B', 'E' or 'X'
  float number;  // the amount, or for engine trouble the velocity after it
};

std::vector<Turn> turnsOf(const RecordedVoyage& voyage) {
  std::vector<Turn> turns;
  std::istringstream in(voyage.turns);
  for (std::string token; in >> token;) {
    // A lone "." has no digits to convert and gets 0. In the other tokens the first character is
    // the kind and the rest must be a number, since std::stof throws when it finds none.
    turns.push_back({token[0], token.size() > 1 ? std::stof(token.substr(1)) : 0});
  }
  return turns;
}

int countOf(const std::vector<Turn>& turns, char kind) {
  return static_cast<int>(std::count_if(turns.begin(), turns.end(), [kind](const Turn& t) { return t.kind == kind; }));
}

// The event lines as the player reads them, from column 18.
std::string lineOf(char kind) {
  // Seventeen blanks put the event's name in column 18. The padding around the dash puts the
  // effect in column 45, the two columns where InFlight reads the colours. The spelling is the one
  // on the screen and must match it letter for letter.
  const std::string indent(17, ' ');
  switch (kind) {
    case 'S': return indent + "Asteroid storm        -    Sheilds are damaged.";
    case 'B': return indent + "Computer breakdown    -    Delay in repairing.";
    case 'E': return indent + "Engine Trouble        -    Must slow down.";
    case 'X': return indent + "X-Ray damage          -    Life support damaged.";
  }
  // Reached for a quiet turn, which prints no line.
  return "";
}

// Runs one voyage and records it from outside: every time the terminal presents the screen, the
// callback looks for a new event line and copies the state with it. The callback holds this, so
// the object must stay where it was built. It reads m when it is called, so a test may still
// change m between construction and run().
struct InFlight {
  struct Event {
    int turn;
    std::string line;
    int nameColour, effectColour;
    // A full copy, because the stage goes on changing m in later turns.
    MissionState after;  // the numbers while the turn's pause runs
  };

  Headless h;
  MissionState m;
  std::vector<Event> events;  // each event line as it appeared
  Screen lastShown;           // the screen of the last pause, before the stage clears it

  explicit InFlight(const char* startsAt) : h(timeOfDay(startsAt)) {
    m.distance = 200;
    m.velocity = 10;
    m.lifeSupport = 100;
    m.shields = 1000;
    h.terminal.onPresent([this](const Screen& s, CursorShape) {
      // Event lines stand one below the other from row 7, so the number already seen gives the row
      // of the next one: after two events it is row 9. A quiet turn leaves that row empty and adds
      // nothing, and a line already recorded is not counted again. The bound matters once the
      // lines could run past the last row.
      const int row = 7 + static_cast<int>(events.size());
      if (row <= Screen::rows && !rowOf(s, row).empty()) {
        const int turn = static_cast<int>(m.eventTurn);
        events.push_back({turn, rowOf(s, row), s.cell(row, 18).fg, s.cell(row, 45).fg, m});
      }
      // Overwritten at each present, so after run() it still shows the full list of events,
      // although the console's own screen has been cleared by then.
      lastShown = s;
    });
  }
  ScreenId run() { return runInFlight(h.console, m); }
};

// Velocity gets a tolerance because the table gives it to about six digits, as in 2.97161. The
// other three change by whole amounts and must match exactly.
void expectNumbers(const MissionState& got, const MissionState& want) {
  EXPECT_EQ(got.distance, want.distance);
  EXPECT_NEAR(got.velocity, want.velocity, 1e-5);
  EXPECT_EQ(got.lifeSupport, want.lifeSupport);
  EXPECT_EQ(got.shields, want.shields);
}

// Replays each recorded voyage and keeps its own running totals in want, checked after each event
// and again at the end. In the first voyage the shields go 1000, 965, 906, the distance 200, 205,
// 225, 239, life support 100 to 54 and velocity 10 to 8.5.
TEST(Voyage, EachRecordedStartRollsItsTurnsWithTheirLinesEffectsAndPauses) {
  for (const RecordedVoyage& voyage : voyages) {
    SCOPED_TRACE(std::string(voyage.startsAt) + "  " + voyage.turns);
    InFlight f(voyage.startsAt);
    MissionState want = f.m;
    EXPECT_EQ(f.run(), voyage.next);
    const std::vector<Turn> turns = turnsOf(voyage);
    EXPECT_EQ(f.m.eventCount, turns.size());

    // Six rows before the first event, which is why InFlight starts looking at row 7.
    std::vector<std::string> rows = {"", "                                 Novacaduceus",
                                     "                                 ~~~~~~~~~~~~", "",
                                     "                              In-flight problems", ""};
    // Index of the next recorded event. It moves only on turns with an event, so it falls behind t
    // after a quiet one.
    std::size_t seen = 0;
    for (std::size_t t = 0; t < turns.size(); ++t) {
      const Turn turn = turns[t];
      if (turn.kind == '.') continue;
      SCOPED_TRACE("turn " + std::to_string(t + 1));
      switch (turn.kind) {
        case 'S': want.shields -= turn.number; break;
        case 'B': want.distance += turn.number; break;
        case 'E': want.velocity = turn.number; break;
        case 'X': want.lifeSupport -= turn.number; break;
      }
      rows.push_back(lineOf(turn.kind));
      // Must stop the test here, since the next line would index past the end if the stage had
      // printed fewer lines than recorded.
      ASSERT_LT(seen, f.events.size());
      const InFlight::Event& event = f.events[seen++];
      // Turns count from 1 and t from 0. This catches an event with the right effect on the wrong
      // turn.
      EXPECT_EQ(event.turn, static_cast<int>(t + 1));
      EXPECT_EQ(event.line, rows.back());
      EXPECT_EQ(event.nameColour, 10);
      EXPECT_EQ(event.effectColour, 11);
      expectNumbers(event.after, want);
    }
    // Catches lines the stage printed beyond those in the table.
    EXPECT_EQ(seen, f.events.size());
    expectNumbers(f.m, want);  // a quiet turn changes nothing
    EXPECT_TRUE(test::screenMatches(f.lastShown, rows));
    EXPECT_EQ(f.lastShown.border(), 4);
    // 1.5 s each turn, quiet or not, then 5 s.
    EXPECT_NEAR(f.h.clock.elapsedSeconds(), turns.size() * 1.5 + 5, 0.05);
    EXPECT_TRUE(test::screenMatches(f.h.console.screen(), {})) << "cleared at the end";
  }
}

// Shields are lost when the storm leaves 0 or less. Recorded first storms take from 20 to 59, so
// 20 breaks under each of them and 60 holds. The exact damage leaves 0 and destroys the ship; half
// a unit more saves it.
TEST(Voyage, FirstStormAgainstTheShields) {
  for (const RecordedVoyage& voyage : voyages) {
    const Turn first = turnsOf(voyage).front();
    if (first.kind != 'S') continue;
    SCOPED_TRACE(std::string(voyage.startsAt) + " damage " + std::to_string(first.number));
    const struct {
      float shields;
      bool destroyed;
    } cases[] = {{20, true}, {60, false}, {first.number, true}, {first.number + 0.5f, false}};
    for (const auto& k : cases) {
      SCOPED_TRACE(k.shields);
      InFlight f(voyage.startsAt);
      f.m.shields = k.shields;
      // On survival the next stage is not checked, since a later storm may still destroy the ship:
      // in the first voyage 60 drops to 25, and the 59 of turn 4 is too much.
      const ScreenId next = f.run();
      if (k.destroyed) {
        EXPECT_EQ(next, ScreenId::Destruction);
        // now() counts from the start of the test, not from midnight, so 0 means that no wait has
        // taken place.
        EXPECT_EQ(f.h.clock.now(), 0) << "no pause after the storm that breaks the shields";
        EXPECT_EQ(rowOf(f.h.console.screen(), 7), lineOf('S'));
        EXPECT_EQ(rowOf(f.h.console.screen(), 8), "");
      } else {
        EXPECT_GT(f.h.clock.now(), 0) << "the first turn's pause came: the ship survived the storm";
      }
    }
  }
}

// The first recorded voyage with `count` engine troubles.
const RecordedVoyage& withEngineTroubles(int count) {
  // Compares the exact number of E turns, so a voyage with two troubles does not serve for one.
  const auto has = [count](const RecordedVoyage& v) { return countOf(turnsOf(v), 'E') == count; };
  const auto* found = std::find_if(std::begin(voyages), std::end(voyages), has);
  // Fails with a clear message if the table is edited and a needed voyage disappears, instead of
  // reading past its end.
  if (found == std::end(voyages)) throw std::logic_error("no recorded voyage has that many engine troubles");
  return *found;
}

TEST(Voyage, EngineTroubleSlowsTheShipAndAVelocityBelowOneDrifts) {
  const struct {
    int troubles;
    float velocity, after;
    ScreenId next;
  } cases[] = {{0, 1, 1, ScreenId::Arrival}, {1, 1, 0.4f, ScreenId::Drift}, {1, 2, 1.3f, ScreenId::Arrival}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.troubles) + " troubles from velocity " + std::to_string(k.velocity));
    InFlight f(withEngineTroubles(k.troubles).startsAt);
    f.m.velocity = k.velocity;
    EXPECT_EQ(f.run(), k.next);
    EXPECT_FLOAT_EQ(f.m.velocity, k.after);
  }
  InFlight f(withEngineTroubles(3).startsAt);
  f.run();
  EXPECT_FLOAT_EQ(f.m.velocity, 5.935f) << "10, then 8.5, 7.15, 5.935";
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

// Days are distance over velocity with the fraction cut off: 199 / 10 = 19.9 shows as 19, and 150
// / 1.3 = 115.4 as 115. Orbit needs an arrival no later than the limit and life support of at
// least 1; half a unit counts as dead even when the ship is early.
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
    // The cursor is left at the line below the report, where the next stage goes on printing.
    EXPECT_EQ(h.console.screen().cursorRow(), static_cast<int>(rows.size()) + 1);
  }
}

// Exactly 20 freezes and 20.5 is rescued, so the comparison is strict and not limited to whole
// units. Both endings take rows 20 and 21, which leaves the cursor on row 22.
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

// Seeds for Console::seedRandom after which the orbit rolls each level, recorded once from
// the stage itself on a fresh console; the labels are those of the level.
const struct OrbitRoll {
  // The levels on both sides of each change of label are present: gravity turns Medium at 6 and
  // High at 12, atmosphere Medium at 8 and High at 12. A changed draw in the orbit stage makes
  // these seeds stale.
  double seed;
  int level;
  const char *gravity, *atmosphere;
} orbitRolls[] = {
    // seed, level, gravity, atmosphere
    {2, 1, "Low", "Low"},
    {3, 3, "Low", "Low"},
    {5, 5, "Low", "Low"},
    {6, 6, "Medium", "Low"},
    {7, 7, "Medium", "Low"},
    {8, 8, "Medium", "Medium"},
    {10, 9, "Medium", "Medium"},
    {14, 11, "Medium", "Medium"},
    {0, 12, "High", "High"},
    {28, 15, "High", "High"},
};

double seedFor(int level) {
  const auto* found = std::find_if(std::begin(orbitRolls), std::end(orbitRolls),
                                   [level](const OrbitRoll& r) { return r.level == level; });
  // A level without a seed stops the test at once; a guessed seed would roll some other level and
  // fail for a misleading reason.
  if (found == std::end(orbitRolls)) throw std::logic_error("no seed recorded for that level");
  return found->seed;
}

// Sets up a landing with a known level and surplus. The seed has to be set before run(), because
// the stage draws the level when it starts.
struct Orbit {
  Headless h;
  MissionState m;
  Orbit(int level, float surplus) {
    h.console.seedRandom(seedFor(level));
    m.surplus = surplus;
  }
  // Each pair of entries in turn.
  ScreenId run(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Times are in seconds: the first pair is typed at 0.10 and 0.15, the second at 0.20 and 0.25.
    // The spacing keeps the heat shield answer behind its boosters and each pair behind the one
    // before.
    double at = 0.1;
    for (const auto& [boosters, heat] : pairs) {
      h.terminal.typeAt(at, entry(boosters));
      h.terminal.typeAt(at + 0.05, entry(heat));
      at += 0.1;
    }
    return runOrbit(h.console, m);
  }
};

// The 0/0 pair is only there to end the stage quickly; level and labels are read from the state
// afterwards.
TEST(Landing, LevelsAndLabels) {
  for (const OrbitRoll& c : orbitRolls) {
    SCOPED_TRACE(c.level);
    Orbit o(c.level, 500);
    o.run({{"0", "0"}});
    EXPECT_EQ(o.m.gravityOrStep, c.level);
    EXPECT_EQ(o.m.atmosphereLevel, c.level) << "the atmosphere repeats the gravity's draw";
    EXPECT_EQ(o.m.gravityLabel, c.gravity);
    EXPECT_EQ(o.m.atmosphereLabel, c.atmosphere);
  }
}

// Level 3 puts the limit at 8 * 3 = 24. Boosters may equal it, but the heat shield must exceed it:
// 24/24 burns up and 24/24.5 lands. Boosters are judged first, so 23/100 is a crater. An empty
// entry counts as 0, and a pair that uses the whole surplus of 300 is accepted.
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
    // Row 3, column 1 is where the outcome stage begins to print, so the position is part of what
    // this stage hands on.
    EXPECT_EQ(o.h.console.screen().cursorRow(), 3);
    EXPECT_EQ(o.h.console.screen().cursorCol(), 1);
    EXPECT_EQ(rowOf(o.h.console.screen(), 8), "") << "cleared";
  }
}

// Level 9 asks for 72. The first pair is refused for its -1, the second because 150 + 53 = 203 is
// one above the surplus of 202, and 80/90 lands. The questions come back on the same rows, over
// the old answers.
TEST(Landing, OrbitBlockOverTheReportAndReprintedInPlace) {
  Orbit o(9, 202);
  o.h.console.locate(5, 11);
  o.h.console.printLine("Arrived in 18 days");
  o.h.console.spaces(10);
  o.h.console.printLine("5 days early");
  // A negative entry, then a pair above the surplus, then a landing.
  const char* typed[] = {"-1", "5", "150", "53", "80", "90"};
  for (int i = 0; i < 5; ++i) o.h.terminal.typeAt(0.1 * (i + 1), entry(typed[i]));
  // The last answer is sent without its Enter, which follows at 0.7, so that there is a moment
  // when 90 is on the screen and the stage has not yet cleared it.
  o.h.terminal.typeAt(0.6, test::keysOf(typed[5]));
  o.h.terminal.typeAt(0.7, {"\r"});
  std::vector<std::string> lastAsk;
  o.h.terminal.onPresent([&](const Screen& s, CursorShape) {
    // Keeps only the first screen that matches; the copy is needed because the stage clears the
    // screen on landing.
    if (lastAsk.empty() && rowOf(s, 13) == "          How much energy to heat sheild? 90") lastAsk = test::screenRows(s);
  });
  EXPECT_EQ(runOrbit(o.h.console, o.m), ScreenId::Landed);
  // The typed 80 is stored even though the row reads 800, so the leftover digit is only on the
  // screen. The heat shield energy replaces the voyage's value in shields.
  EXPECT_FLOAT_EQ(o.m.boosters, 80);
  EXPECT_FLOAT_EQ(o.m.shields, 90);
  EXPECT_TRUE(test::screenMatches(o.h.console.screen(), {}));
  // Also catches a callback that never matched, which would leave the vector empty for the loop
  // below.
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

// Covers values beyond single precision, beyond double precision and with a type mark that does
// not fit. Each is tried as boosters and as heat shield. If a bad entry were stored as 0, or only
// the bad question asked again, the zeros beside it would make a valid pair and end in a crater,
// not a landing.
TEST(Landing, EntriesThatCannotBeStoredAreAskedAgainNotFatal) {
  for (const char* typed : {"1E39", "-1E39", "1E400", "1.5%", "2.5&"}) {
    SCOPED_TRACE(typed);
    Orbit o(3, 300);
    EXPECT_EQ(o.run({{typed, "0"}, {"0", typed}, {"24", "25"}}), ScreenId::Landed);
    EXPECT_FLOAT_EQ(o.m.boosters, 24);
  }
}

// The door gets what is left after both entries: 69 - 24 - 25 = 20 keeps it shut, 70 leaves 21 and
// opens it. Here shields holds the heat shield energy, as the orbit stage leaves it.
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
    // Stands in for the orbit stage, which leaves the cursor here; the message lands on row 18
    // only from this position.
    h.console.locate(3, 1);
    EXPECT_EQ(runLanded(h.console, m), ScreenId::MissionEnd);
    EXPECT_EQ(rowOf(h.console.screen(), 18), line);
  }
}

}  // namespace
}  // namespace nova
