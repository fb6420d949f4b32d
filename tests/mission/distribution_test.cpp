// The mission's rolls, the distribution screen, its rules and the estimate.
#include <gtest/gtest.h>

#include <cmath>

#include "console/console.h"
#include "mission/mission_state.h"
#include "mission/stages.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova {
namespace {

using test::entry;
using test::Headless;
using test::rowOf;

// Hundredths of a second become microseconds, 10000 to each. The cast comes before the
// multiplication because noon is 43200000000 microseconds, too much for a long of 32 bits.
constexpr std::int64_t hundredths(long h) { return static_cast<std::int64_t>(h) * 10000; }
constexpr std::int64_t noon = hundredths(4320000);

// Pairs a fresh headless console with the numbers of one mission. The start time fixes the rolls:
// noon, the default, gives 211 parsecs, 655 units of energy and 23 days, and the expected values
// below rest on these wherever no other start is passed. Call answer before run, because run comes
// back only after its prompts have been answered.
struct Stage {
  Headless h;
  MissionState m;
  explicit Stage(std::int64_t start = noon) : h(start) {}
  // Answers each "To ..." prompt in turn with the next of `entries` (three per attempt).
  void answer(const std::vector<std::string>& entries) {
    // The first entry arrives at 0.1 s and the others 0.1 s apart, so one attempt is fully typed
    // at 0.3 s.
    for (std::size_t i = 0; i < entries.size(); ++i) h.terminal.typeAt(0.1 * (i + 1), entry(entries[i]));
  }
  ScreenId run() { return runDistribution(h.console, m); }
};

TEST(Distribution, ScreenAndEstimate) {
  Stage s;
  s.answer({"100", "200", "150"});
  EXPECT_EQ(s.run(), ScreenId::InFlight);
  EXPECT_TRUE(test::screenMatches(s.h.console.screen(), {
      "",
      "                                 Novacaduceus",
      "                                 ~~~~~~~~~~~~",
      "             The planet is 211 parsecs away",
      "          You have 655 units of energy left",
      "          and a time limit of 23 days",
      "",
      "                          ENERGY DISTRIBUTION",
      "                          ===================",
      "          To Engines ? 100",
      "          To Life Support ? 200",
      "          To Sheilds ? 150",
      "            Your velocity is 10 parsec per day.",
      "            You have an E.T.A of 21 days.",
  }));
  // Rows and columns count from 1. Cell (10, 24) is the first typed digit, after ten spaces and
  // the 13 characters of "To Engines ? ".
  const Screen& screen = s.h.console.screen();
  EXPECT_EQ(screen.cell(4, 14).fg, 14);
  EXPECT_EQ(screen.cell(8, 27).fg, 15);
  EXPECT_EQ(screen.cell(9, 27).fg, 11);
  EXPECT_EQ(screen.cell(10, 11).fg, 14);
  EXPECT_EQ(screen.cell(10, 24).fg, 15) << "the entry in colour 15";
  EXPECT_EQ(screen.cell(13, 13).fg, 14);
  EXPECT_EQ(screen.border(), 14);
  EXPECT_FLOAT_EQ(s.m.surplus, 205);
  EXPECT_NEAR(s.h.clock.elapsedSeconds(), 0.3 + 7, 0.02) << "the estimate stays for 7 seconds";
}

TEST(Distribution, TimeLimitFollowsTheEnergy) {
  // Clock readings (in hundredths) whose reseed rolls these energies.
  const struct {
    // The readings come in neighbouring pairs around a step: 516 and 517 units give 21 and 22
    // days, 740 and 741 give 24 and 25.
    long clock;
    float energy, timeLimit;
  } cases[] = {{4320850, 516, 21}, {4320682, 517, 22}, {4320072, 740, 24}, {4320657, 741, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.energy);
    Stage s(hundredths(c.clock));
    s.answer({"1", "1", "1"});
    s.run();
    EXPECT_EQ(s.m.energy, c.energy);
    EXPECT_EQ(s.m.timeLimit, c.timeLimit);
    // The cast to int matters, since std::to_string of a float would write "21.000000" where the
    // screen shows 21.
    EXPECT_EQ(rowOf(s.h.console.screen(), 6), "          and a time limit of " +
                                                   std::to_string(static_cast<int>(c.timeLimit)) + " days");
  }
}

TEST(Distribution, VelocityAndEstimate) {
  // The expected velocities are the square root of the engine energy, rounded to the nearest whole
  // number: 12 gives 3.46 and so 3, 12.5 gives 3.54 and so 4. The cases stand close to the points
  // where the rounding turns.
  const struct {
    const char* engines;
    float velocity;
  } cases[] = {{"1", 1}, {"2", 1}, {"3", 2}, {"6", 2}, {"7", 3}, {"12", 3}, {"12.5", 4}, {"13", 4}, {"20", 4},
               {"21", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engines);
    Stage s;
    s.answer({c.engines, "1", "1"});
    s.run();
    EXPECT_EQ(s.m.velocity, c.velocity);
    // The estimate rounds halves up: at velocity 2, 211 / 2 = 105.5 becomes 106 days.
    EXPECT_EQ(s.m.days, std::floor(211 / c.velocity + 0.5f));
  }
  // The farthest planet at the highest velocity: 300 / 28 = 10.714, estimated 11 days.
  Stage far(hundredths(4453035));
  // This reading rolls 800 units, so 798 + 1 + 1 leaves nothing over. The root of 798 is 28.25,
  // hence velocity 28.
  far.answer({"798", "1", "1"});
  far.run();
  EXPECT_EQ(far.m.distance, 300);
  EXPECT_EQ(far.m.velocity, 28);
  EXPECT_FLOAT_EQ(far.m.surplus, 0) << "a division using all the energy is accepted";
  EXPECT_EQ(rowOf(far.h.console.screen(), 14), "            You have an E.T.A of 11 days.");
}

TEST(Distribution, FractionalEntriesKeepTheirFraction) {
  Stage s;
  s.answer({"12.5", "100.25", "1"});
  s.run();
  EXPECT_FLOAT_EQ(s.m.surplus, 655 - 12.5f - 100.25f - 1);
  EXPECT_EQ(rowOf(s.h.console.screen(), 13), "            Your velocity is 4 parsec per day.");
}

// Each refused division redraws the screen with the same rolls and asks all three again.
TEST(Distribution, DivisionsThatBreakARuleAreAskedAgain) {
  // Each attempt needs exactly three entries. The accepted division is appended to it, and with a
  // shorter attempt "100" would answer the wrong prompt. 1E39 is beyond the largest float, about
  // 3.4E38, and 1E400 beyond a double as well.
  const std::vector<std::vector<std::string>> refused = {
      {"300", "300", "56"},   // 656 is more than the energy
      {"0.5", "100", "100"},  // below 1
      {"", "100", "100"},     // empty counts as 0
      {"100", "abc", "100"},  // letters count as 0
      {"100", "100", "-5"},
      // Typing that could not be stored never ends the game.
      {"1E39", "1", "1"},
      {"1E400", "1", "1"},
      {"1.5%", "1", "1"},
      {"1", "2.5&", "1"},
      {"-3E38", "-3E38", "1"},  // the surplus would overflow
  };
  for (const auto& attempt : refused) {
    SCOPED_TRACE(attempt[0] + "," + attempt[1] + "," + attempt[2]);
    Stage s;
    auto all = attempt;
    all.insert(all.end(), {"100", "200", "150"});
    s.answer(all);
    s.h.terminal.setDeadline(60);
    EXPECT_EQ(s.run(), ScreenId::InFlight);
    // 211 and 655 are noon's first rolls, so a refusal that rolled again would show up here.
    EXPECT_EQ(s.m.distance, 211);
    EXPECT_EQ(s.m.energy, 655);
    EXPECT_EQ(rowOf(s.h.console.screen(), 10), "          To Engines ? 100") << "the screen was redrawn";
    EXPECT_EQ(rowOf(s.h.console.screen(), 13), "            Your velocity is 10 parsec per day.");
  }
}

TEST(Distribution, TheWholeEnergyAndExactlyOneAreAccepted) {
  Stage s;
  s.answer({"1", "1", "653"});
  s.run();
  EXPECT_FLOAT_EQ(s.m.surplus, 0);
  EXPECT_EQ(rowOf(s.h.console.screen(), 12), "          To Sheilds ? 653");
}

// An entry holding a comma is turned back inside its own prompt, before the rules of the division
// see it. Only that entry is asked again, on the same screen, so four entries are enough and the
// lines after it stand three rows lower: the velocity on row 16 instead of 13.
TEST(Distribution, EntryWithTwoItemsIsRefusedByTheEditorFirst) {
  Stage s;
  s.answer({"12,5", "100", "200", "150"});
  s.run();
  EXPECT_TRUE(test::screenMatches(s.h.console.screen(), {
      "",
      "                                 Novacaduceus",
      "                                 ~~~~~~~~~~~~",
      "             The planet is 211 parsecs away",
      "          You have 655 units of energy left",
      "          and a time limit of 23 days",
      "",
      "                          ENERGY DISTRIBUTION",
      "                          ===================",
      "          To Engines ? 12,5",
      "",
      "Redo from start",
      "? 100",
      "          To Life Support ? 200",
      "          To Sheilds ? 150",
      "            Your velocity is 10 parsec per day.",
      "            You have an E.T.A of 21 days.",
  }));
}

TEST(Distribution, EachMissionRollsAfresh) {
  Stage s;
  s.answer({"100", "200", "150", "100", "200", "150"});
  s.run();
  // Both rolls are packed into one number, 211655 for the first mission, so that a change in
  // either one makes the comparison fail to match.
  const float first = s.m.distance * 1000 + s.m.energy;
  // The same console runs again more than 7 s later, after the pause of the first estimate. The
  // last three entries were typed during that pause and are waiting for the prompts.
  s.run();
  EXPECT_NE(s.m.distance * 1000 + s.m.energy, first) << "reseeded from a later clock reading";
}

}  // namespace
}  // namespace nova
