// The random-key player: a fixed-seed run through every screen, its replay, the checks it
// makes on the way, and the sensible entries it and the steady player type.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "console/console.h"
#include "console/screen.h"
#include "console/value_of.h"
#include "flow/screen_flow.h"
#include "mission/mission_state.h"
#include "monkey/monkey_run.h"
#include "monkey/sensible_answers.h"
#include "replay/player.h"
#include "replay/recording.h"

namespace nova::monkey {
namespace {

constexpr std::uint64_t fixedSeed = 1994;
// The pair is chosen by its result: these keys from this seed must pass through every screen. A
// change in what the Monkey draws, or in the game's flow, can make another pair necessary.
constexpr std::uint64_t fixedKeys = 40000;

TEST(MonkeyRun, FixedSeedReachesEveryScreenWithoutBreakingARule) {
  const MonkeyReport report = runMonkey(fixedSeed, fixedKeys);
  // Stops the test here on a broken rule, since the counts below mean little for a run that was
  // cut short.
  ASSERT_FALSE(report.failure) << report.summary();
  EXPECT_TRUE(report.reachedEverything()) << report.summary();
  // Equality shows that the run used up its budget exactly, neither stopping early nor typing past
  // it.
  EXPECT_EQ(report.stats.keys, fixedKeys);
  // The run went through what it is meant to go through, not only round the menu.
  EXPECT_GT(report.breaks, 0u) << report.summary();
  EXPECT_GT(report.stats.pastes, 0u) << report.summary();
  EXPECT_GT(report.stats.midnights, 0u) << report.summary();
  // At least two games must have run to ProgramEnd, so a new game was also started after one that
  // ended normally.
  EXPECT_GT(report.visits[static_cast<int>(ScreenId::ProgramEnd)], 1u) << report.summary();
}

// Both runs happen in one process, so state left over from the first would show up as a
// difference, just as a source of chance outside the seed would. Comparing stats and the virtual
// time catches runs that visit the same screens in different ways.
TEST(MonkeyRun, SameSeedAndKeysReplayTheSameRun) {
  const MonkeyReport first = runMonkey(fixedSeed + 1, 3000);
  const MonkeyReport again = runMonkey(fixedSeed + 1, 3000);
  EXPECT_EQ(first.visits, again.visits);
  EXPECT_EQ(first.stats, again.stats);
  EXPECT_EQ(first.virtualMicros, again.virtualMicros);
  EXPECT_EQ(first.startMicrosOfDay, again.startMicrosOfDay);
}

// The run is expected to end by its key budget, in the middle of a game, so its recording is a
// truncated one. The replay should therefore use up the recording and stop, not reach a program
// exit.
TEST(MonkeyRun, TheGameItStoppedInComesAsARecording) {
  const MonkeyReport report = runMonkey(fixedSeed + 2, 5000);
  ASSERT_FALSE(report.lastGameRecording.empty());
  EXPECT_EQ(replay::validate(report.lastGameRecording), "");
  // Replayed on the recording's doors, the game asks for every recorded answer in order, up to
  // where the run stopped.
  replay::Player player(report.lastGameRecording);
  replay::ScreenDigest digest;
  replay::ReplayTerminal terminal(player, digest);
  // Terminal and clock draw on the same player, so keys and times come from one sequence and a
  // request out of order would be noticed.
  replay::ReplayClock clock(player);
  test::RecordingSpeaker speaker;
  Console console(terminal, clock, speaker);
  ScreenFlow flow(console);
  // Stays empty when the game returns or leaves by ProgramExit, and the ASSERT after the replay
  // then fails.
  std::optional<replay::ReplayStop> stop;
  try {
    flow.run();
  } catch (const replay::ReplayStop& s) {
    stop = s;
  } catch (const ProgramExit&) {
  }
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->why, replay::ReplayStop::Why::RecordingEnds) << stop->message;
  EXPECT_GT(digest.screens(), 0u);
}

TEST(MonkeyChecks, AFailureNamesSeedKeyIndexAndScreen) {
  test::VirtualClock clock;
  Monkey monkey(clock, 7, 100);
  // Menu is a screen without typed entries, so showing a cursor on it breaks a rule.
  monkey.enterScreen(ScreenId::Menu);
  Screen screen;
  try {
    monkey.present(screen, CursorShape::Overwrite);
    // Reached only if present did not throw. FAIL ends the test at once, so the checks in the
    // handler are not silently skipped.
    FAIL() << "the cursor outside an entry went unnoticed";
  } catch (const MonkeyFailure& failure) {
    EXPECT_NE(failure.message.find("seed 7, after key 0 on Menu: the cursor is shown"), std::string::npos)
        << failure.message;
    // The command to repeat the failure carries the number of keys typed so far, here 0, and not
    // the budget of 100 given to the Monkey.
    EXPECT_NE(failure.message.find("--seed 7 --keys 0"), std::string::npos) << failure.message;
  }
}

// Each call of the lambda builds its own clock and Monkey from the same seed, so the three cases
// start alike and share no count of idle waits.
TEST(MonkeyChecks, WaitsThatNeitherTakeTimeNorKeysAreAHang) {
  // The number of waits until the player calls it a hang, or -1 when it never does.
  auto waitsUntilHang = [](std::int64_t timeout, bool takeKeys) {
    test::VirtualClock clock;
    Monkey monkey(clock, 7, 1000000);
    std::deque<std::string> keys;
    // Twice the limit leaves ample room for a hang to be noticed; getting through all the waits
    // counts as none.
    for (int i = 1; i <= 2 * Monkey::stallLimit; ++i) {
      try {
        monkey.wait(timeout, keys);
      } catch (const MonkeyFailure&) {
        return i;
      }
      // With takeKeys the caller behaves like a game that reads its input, one key after each
      // wait. Without it the keys stay in the queue.
      if (takeKeys && !keys.empty()) keys.pop_front();
    }
    return -1;
  };
  EXPECT_EQ(waitsUntilHang(10000, false), -1) << "waits of a hundredth move the clock";
  EXPECT_EQ(waitsUntilHang(0, false), Monkey::stallLimit + 2) << "polls that find nothing, after the first";
  EXPECT_EQ(waitsUntilHang(0, true), Monkey::stallLimit + 3) << "once the key of the first wait is taken";
}

TEST(MonkeyChecks, BrokenScreenStatesAreNamed) {
  struct Case {
    std::function<void(Screen&)> spoil;
    const char* named;  // empty: nothing wrong
  };
  // The cases sit on the edges of the ranges: column 81, one past the last cell, is accepted and
  // 82 is not; 32 and 16 are the first foreground and background above their limits.
  const Case cases[] = {
      {[](Screen&) {}, ""},
      {[](Screen& s) { s.moveCursor(25, 81); }, ""},
      {[](Screen& s) { s.moveCursor(0, 1); }, "cursor at row 0"},
      {[](Screen& s) { s.moveCursor(26, 1); }, "cursor at row 26"},
      {[](Screen& s) { s.moveCursor(1, 82); }, "column 82"},
      {[](Screen& s) { s.setForeground(32); }, "foreground 32"},
      {[](Screen& s) { s.setBackground(16); }, "background 16"},
      {[](Screen& s) { s.setBorder(-1); }, "border -1"},
  };
  for (const Case& c : cases) {
    Screen screen;
    c.spoil(screen);
    const auto problem = stateProblem(screen);
    if (*c.named == '\0') {
      // The message is built only when the expectation fails, so problem is dereferenced only when
      // it holds a text.
      EXPECT_FALSE(problem) << *problem;
    } else {
      // An ASSERT, because the next line dereferences problem.
      ASSERT_TRUE(problem) << c.named;
      EXPECT_NE(problem->find(c.named), std::string::npos) << *problem;
    }
  }
}

TEST(MonkeyChecks, TheErrorProcedureFollowsItsMessageEvenOverAnEntryAskedAgain) {
  // Row 12 from column 11, as the orbit block's booster entry leaves it; row 13 from `column`.
  const struct {
    std::string entryRow;
    int column;
    std::string nextRow;
    bool follows;
  } cases[] = {
      {"How much energy to boosters? 12*Break*", 1, "Hit any key to return to system", true},
      // Asked again over an entry of nine characters: two of them stand after "*Break*", and the
      // prompt's line is written over the heat shield's.
      {"How much energy to boosters? *Break*99", 1, "Hit any key to return to systemat sheild? 223", true},
      {"How much energy to boosters? 99", 1, "Hit any key to return to system", false},
      {"How much energy to boosters? *Break*99", 5, "Hit any key to return to system", false},
      {"How much energy to boosters? *Break*99", 1, "", false},
  };
  for (const auto& c : cases) {
    Screen screen;
    // From column 11 the 29 characters of the question end in column 39, so in the rows without
    // typed digits first "*Break*" fills columns 40 to 46 and "99" stands after it.
    screen.moveCursor(12, 11);
    screen.writeText(c.entryRow);
    screen.moveCursor(13, c.column);
    screen.writeText(c.nextRow);
    // The first case passes because the text before the prompt ends in "*Break*" once blanks are
    // trimmed. The second passes by the row above, as its prompt starts in column 1; the same rows
    // with the prompt in column 5 fail.
    const auto problem = errorEndProblem(screen, "*Break*");
    EXPECT_EQ(!problem, c.follows) << c.entryRow << " / " << c.nextRow << (problem ? ": " + *problem : "");
  }
}

TEST(MonkeyChecks, TheEndScreenIsClearedInWhiteOnBlack) {
  Screen screen;
  screen.setForeground(15);
  // clear has to follow setForeground, because the cells must take on foreground 15 as well.
  screen.clear();
  EXPECT_FALSE(endScreenProblem(screen));
  screen.writeChar('x');
  EXPECT_TRUE(endScreenProblem(screen));
  // Clears the 'x' away again, so that the border alone is wrong in the last check.
  screen.clear();
  screen.setBorder(2);
  EXPECT_TRUE(endScreenProblem(screen));
}

TEST(SensibleAnswers, ThePromptIsFoundAtOrAboveTheCursor) {
  Screen screen;
  screen.moveCursor(10, 11);
  screen.writeText("To Engines ? 120");
  screen.moveCursor(12, 11);
  // Columns 40 to 80 of row 12 take 41 of the sevens and the other 19 go to row 13, so a cursor
  // there has its question one row up.
  screen.writeText("How much energy to boosters? " + std::string(60, '7'));  // wraps onto row 13
  struct Case {
    int row;
    std::optional<Prompt> prompt;
  };
  // Row 13 has both questions within reach and must give the nearer one, Boosters on row 12. From
  // row 20 the search goes up to row 16 and finds neither.
  for (const Case& c : {Case{10, Prompt::Engines}, Case{11, Prompt::Engines}, Case{13, Prompt::Boosters},
                        Case{20, std::nullopt}}) {
    screen.moveCursor(c.row, 1);
    EXPECT_EQ(promptAtCursor(screen), c.prompt) << "cursor on row " << c.row;
  }
}

TEST(SensibleAnswers, DivisionsPassTheRulesAndAimTrue) {
  std::mt19937_64 rng(3);
  for (float energy : {501.f, 516.f, 650.f, 800.f}) {
    for (float distance : {101.f, 200.f, 300.f}) {
      MissionState m;
      m.energy = energy;
      m.distance = distance;
      // An energy of 800 gives floor(12.65 * 1.5 + 6.75), a limit of 25.
      m.timeLimit = std::floor(std::sqrt(energy / 5) * 1.5f + 6.75f);
      for (VoyageAim aim : {VoyageAim::Arrive, VoyageAim::Destroyed, VoyageAim::Drift}) {
        const auto [engines, lifeSupport, shields] = divisionFor(m, aim, rng);
        SCOPED_TRACE(testing::Message() << "energy " << energy << ", distance " << distance << ", aim "
                                        << static_cast<int>(aim));
        EXPECT_LE(engines + lifeSupport + shields, energy);
        EXPECT_GE(std::min({engines, lifeSupport, shields}), 1);
        // The same rounding that enginesFor inverts: 157 engines give floor(12.53 + 0.5), velocity
        // 13.
        const int velocity = static_cast<int>(std::floor(std::sqrt(engines) + 0.5));
        if (aim == VoyageAim::Drift) {
          EXPECT_EQ(velocity, 1);
        }
        if (aim == VoyageAim::Destroyed) {
          EXPECT_LT(shields, 20) << "the smallest storm breaks them";
        }
        // divisionFor caps the velocity at 28, and at the cap the trip need not fit the time
        // limit, so that case is left out.
        if (aim == VoyageAim::Arrive && velocity < 28) {
          EXPECT_LT(distance / velocity, m.timeLimit);
        }
      }
    }
  }
}

TEST(SensibleAnswers, LandingsPassTheRulesAndMeetTheirAimWhenTheSurplusAllows) {
  std::mt19937_64 rng(4);
  for (int surplus : {0, 7, 60, 130, 250, 500}) {
    for (int level : {1, 6, 15}) {
      MissionState m;
      m.surplus = static_cast<float>(surplus);
      m.gravityOrStep = static_cast<float>(level);
      // The two levels add up to 16, so a landing always needs 8 * 16 + 1 = 129. A surplus of 130
      // just allows it and 60 does not.
      m.atmosphereLevel = static_cast<float>(16 - level);
      const int gravity = 8 * level, atmosphere = 8 * (16 - level);
      for (LandingAim aim : {LandingAim::Land, LandingAim::Crater, LandingAim::ShootingStar}) {
        const auto [boosters, heatShield] = landingFor(m, aim, rng);
        SCOPED_TRACE(testing::Message() << "surplus " << surplus << ", gravity " << level << ", aim "
                                        << static_cast<int>(aim));
        EXPECT_GE(std::min(boosters, heatShield), 0);
        EXPECT_LE(boosters + heatShield, surplus);
        const bool landed = boosters >= gravity && heatShield > atmosphere;
        const bool star = boosters >= gravity && heatShield <= atmosphere;
        if (aim == LandingAim::Land) {
          // Checked both ways: an affordable landing must succeed, and one that is not affordable
          // must not pass for a landing.
          EXPECT_EQ(landed, gravity + atmosphere + 1 <= surplus);
        }
        if (aim == LandingAim::ShootingStar) {
          EXPECT_EQ(star, gravity <= surplus);
        }
        if (aim == LandingAim::Crater) {
          EXPECT_LT(boosters, gravity);
        }
      }
    }
  }
}

TEST(SensibleAnswers, EverySpellingHasTheAmountForValue) {
  std::mt19937_64 rng(5);
  for (int amount : {0, 1, 7, 10, 96, 120, 555, 800}) {
    // The spelling is drawn at random, so each amount is tried repeatedly to meet several of them.
    for (int i = 0; i < 20; ++i) {
      const std::string text = spelled(amount, rng);
      EXPECT_EQ(valueOfText(text).value, amount) << '"' << text << '"';
      EXPECT_EQ(text.find_first_not_of("0123456789.E"), std::string::npos) << '"' << text << '"';
    }
  }
}

}  // namespace
}  // namespace nova::monkey
