// Whole missions through the headless console, one per outcome: the clock readings at
// the start pick the rolls, the typed entries do the rest.
#include <gtest/gtest.h>

#include "console/console.h"
#include "support/golden.h"
#include "support/mission_driver.h"

namespace nova {
namespace {

using test::screenMatches;

// Starting clock readings in microseconds since midnight. They fix the rolls, so the entries in
// each test are worked out from them: noon gives 655 units of energy, a time limit of 23 days and
// level 12 in orbit, while 0.37 s later the energy is 552. A changed reading needs new entries and
// new expected numbers. The LL suffix matters because 43,200,000,000 does not fit a 32-bit int.
constexpr std::int64_t noon = 12LL * 3600 * 1000000;
constexpr std::int64_t noonAndAThird = noon + 370000;  // 12:00:00.37

using Mission = test::MissionDriver;

// Three rows, so the first row a test lists after them stands on screen row 4.
const std::vector<std::string> heading = {"", "                                 Novacaduceus",
                                          "                                 ~~~~~~~~~~~~"};
// Works on its own copy of the rows and puts the heading in front, so a test lists only what
// stands below the title.
std::vector<std::string> withHeading(std::vector<std::string> rows) {
  rows.insert(rows.begin(), heading.begin(), heading.end());
  return rows;
}
// The 23 leading blanks take part in the comparison and put the P in column 24.
const std::string prompt = "                       Press any key for another game";

// Entries are engines, life support, shields, then boosters and heat shield. Here 655 - 200 - 50 -
// 150 leaves 255 for the landing. Level 12 asks for boosters of at least 8 * 12 = 96 and a heat
// shield above 96, so 96 and 97 are the smallest whole numbers that land. They leave 62, well over
// the 20 the door needs.
TEST(Missions, LandedWithTheDoorOpen) {
  Mission m(noon, {"200", "50", "150", "96", "97"});
  EXPECT_EQ(m.play(), ScreenId::Menu);
  // The path lists the stages that were played; the Menu that follows them appears only as the
  // result of play().
  EXPECT_EQ(m.path, (std::vector<ScreenId>{ScreenId::Distribution, ScreenId::InFlight, ScreenId::Arrival,
                                           ScreenId::Orbit, ScreenId::Landed, ScreenId::MissionEnd}));
  EXPECT_EQ(m.flow.mission().gravityOrStep, 12);
  EXPECT_TRUE(screenMatches(m.screen(), {
      "",
      "",
      "                           Landed successfully !!!",
      "                              __     __     __",
      "                           ___)(_____)(_____)(___",
      "                          /   ^^     ^^     ^^   \\",
      "                         / __    __      __    __ \\",
      "                        / /  \\  /  \\ __ /  \\  /  \\ \\",
      "                       (  \\__/  \\__/|  |\\__/  \\__/  )",
      "                       (  =--=  =--=|  |=--=  =--=  )",
      "                        \\    __     |__|     __    /",
      "                         \\__/ /_____(__)_____\\ \\__/",
      "                          _/_/      (__)      \\_\\_",
      "                         (___)      (__)      (___)",
      "                  ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
      "                                Well done !!",
      "",
      "               The supplies will now help the treat the sick",
      "",
      prompt,
  }));
  // The three cells are the first characters of the prompt, the supplies line and the ground, at
  // rows and columns counted from 1.
  EXPECT_EQ(m.screen().cell(20, 24).fg, 10);
  EXPECT_EQ(m.screen().cell(18, 16).fg, 14);
  EXPECT_EQ(m.screen().cell(15, 19).fg, 6);
}

// The counterpart of the test above: the same voyage and boosters, but a heat shield that uses up
// the door's energy. Exactly 20 left is still too little.
TEST(Missions, LandedWithTheDoorStuck) {
  Mission m(noon, {"200", "50", "150", "96", "139"});  // 255 - 96 - 139 leaves 20
  m.play();
  EXPECT_EQ(m.path.back(), ScreenId::MissionEnd);
  EXPECT_EQ(m.path[m.path.size() - 2], ScreenId::Landed);
  const auto rows = test::screenRows(m.screen());
  // The rows vector counts from 0, so index 17 is screen row 18. The longer message moves the
  // prompt from row 20 to row 22.
  EXPECT_EQ(rows[17], "             Pity you don't have enough energy to open the door !");
  EXPECT_EQ(rows[18], "           But some of the inhabitants of the planet did manage to");
  EXPECT_EQ(rows[19], "         get you out and took the supplies to where they were needed.");
  EXPECT_EQ(rows[20], "");
  EXPECT_EQ(rows[21], prompt);
  EXPECT_EQ(m.screen().cell(18, 14).fg, 11);
}

// One unit less in the heat shield than in the stuck case: 255 - 96 - 138 = 21, the first whole
// surplus that opens the door.
TEST(Missions, DoorOpensWithTwentyOneLeft) {
  Mission m(noon, {"200", "50", "150", "96", "138"});
  m.play();
  EXPECT_EQ(test::rowOf(m.screen(), 18), "               The supplies will now help the treat the sick");
}

// No boosters at all, so the ship crashes before the heat shield counts.
TEST(Missions, Crater) {
  Mission m(noon, {"300", "50", "150", "0", "0"});
  m.play();
  EXPECT_TRUE(screenMatches(m.screen(), {
      "",
      "",
      "               You made a new crater on the planet.",
      "", "", "", "",
      "                            ..:::...::::::...::.",
      "                       ...::::::::::::::::::::::::...",
      "                  ::::::::::::::::::::::::::::::::::::::::",
      "                  ::::::::::::::::::::::::::::::::::::::::",
      "                  ::::::::::::::::::::::::::::::::::::::::",
      "",
      "",
      prompt,
  }));
  // Reads the colours of 40 cells of row 8 from column 19, one digit per cell and a blank for an
  // empty one. The crater's rim fills columns 29 to 48: six cells of colour 7, ten of 8, four of
  // 7.
  EXPECT_EQ(test::foregroundRun(m.screen(), 8, 19, 40), std::string(10, ' ') + "777777" + "8888888888" + "7777" + std::string(10, ' '));
}

// Engines at 300 leave 155 for the landing. Boosters of 120 pass the 96 needed, so the heat shield
// of 0 alone decides the outcome.
TEST(Missions, ShootingStar) {
  Mission m(noon, {"300", "50", "150", "120", "0"});  // level 12: boosters from 96, heat shield 0
  m.play();
  EXPECT_TRUE(screenMatches(m.screen(), {
      "",
      "",
      "               You made a wonderful shooting star",
      "",
      "                             .  `   .",
      "                            .   ` :   .",
      "                             : .  .`   .",
      "                            .   .  . :   `",
      "                              :  :   . `  .",
      "                                ` . : . ,#$%",
      "                                   . `.$%@$##$",
      "                                     .%@$##@$$$",
      "                                       $$$$$@##$",
      "                                         $@##$$@",
      "                                           $$$%",
      "",
      "",
      prompt,
  }));
}

// Life support of exactly 1 is enough for the arrival report, so the crew dies here only because
// the voyage took some of it. The limit is 23 days, and 12 days of travel make 11 early.
TEST(Missions, DeadCrewArrivingEarly) {
  Mission m(noon, {"300", "1", "150"});
  m.play();
  EXPECT_EQ(m.path.back(), ScreenId::MissionEnd);
  EXPECT_TRUE(screenMatches(m.screen(), withHeading({
      "",
      "          Arrived in 12 days",
      "           11 days early",
      "          Life support inactive - you are dead",
      "",
      prompt,
  })));
  EXPECT_EQ(m.screen().cell(5, 11).fg, 14);
  EXPECT_EQ(m.screen().cell(6, 12).fg, 10);
  EXPECT_EQ(m.screen().cell(7, 11).fg, 11);
  EXPECT_EQ(m.screen().border(), 5);
}

// Life support of 300 keeps the crew alive, so lateness is the only reason for failure: 106 days
// against the limit of 23 is 83 late.
TEST(Missions, LateArrival) {
  Mission m(noon, {"3", "300", "200"});  // velocity 2: far too slow
  m.play();
  EXPECT_TRUE(screenMatches(m.screen(), withHeading({
      "",
      "          Arrived in 106 days",
      "           83 days late !",
      "          You took too long to get there, It was too late",
      "           for the medical supplies to be any help.",
      "",
      prompt,
  })));
}

// The same engines and clock as the late arrival give the same 106 days. Both reasons are
// reported, the dead crew before the late supplies.
TEST(Missions, DeadAndLate) {
  Mission m(noon, {"3", "1", "300"});
  m.play();
  EXPECT_TRUE(screenMatches(m.screen(), withHeading({
      "",
      "          Arrived in 106 days",
      "           83 days late !",
      "          Life support inactive - you are dead",
      "          You took too long to get there, It was too late",
      "           for the medical supplies to be any help.",
      "",
      prompt,
  })));
}

// Sixteen rows shared by both endings of the drift. Below the three heading rows they fill rows 4
// to 19, so an ending starts on row 20.
const std::vector<std::string> driftShip = {
    "",
    "          Engines are non-functional",
    "",
    "                              __     __     __",
    "                           ___)(_____)(_____)(___",
    "                          /   ^^     ^^     ^^   \\",
    "                         / __    __      __    __ \\",
    "                        / /  \\  /  \\ __ /  \\  /  \\ \\",
    "                       (  \\__/  \\__/|  |\\__/  \\__/  )",
    "                       (  =--=  =--=|  |=--=  =--=  )",
    "                        \\    __     |__|     __    /",
    "                         \\__/ /______________\\ \\__/",
    "                          _/_/                \\_\\_",
    "                         (___)                (___)",
    "",
    "                      You are left drifting in space.",
};

// The surplus is 552 - 1 - 100 - 300 = 151, above the 20 that separates rescue from freezing. The
// path goes from the voyage straight to the drift, with no arrival report.
TEST(Missions, DriftingAndRescued) {
  Mission m(noonAndAThird, {"1", "100", "300"});  // engine trouble takes velocity 1 below 1
  m.play();
  EXPECT_EQ(m.path, (std::vector<ScreenId>{ScreenId::Distribution, ScreenId::InFlight, ScreenId::Drift,
                                           ScreenId::MissionEnd}));
  auto rows = withHeading(driftShip);
  rows.push_back("                But luckily you get rescued a week later after");
  rows.push_back("                broadcasting an S.O.S. on your sub-space radio.");
  rows.push_back("");
  rows.push_back(prompt);
  EXPECT_TRUE(screenMatches(m.screen(), rows));
  EXPECT_EQ(m.screen().cell(10, 24).fg, 14);
}

TEST(Missions, DriftingAndFrozen) {
  // Energy 552 here: shields 431 leave a surplus of exactly 20, which is not enough.
  Mission m(noonAndAThird, {"1", "100", "431"});
  m.play();
  EXPECT_FLOAT_EQ(m.flow.mission().surplus, 20);
  auto rows = withHeading(driftShip);
  rows.push_back("             Years later you are found frozen and fully preserved");
  rows.push_back("             as a solid block of ice.");
  rows.push_back("");
  rows.push_back(prompt);
  EXPECT_TRUE(screenMatches(m.screen(), rows));
}

// Shields of 1 cannot outlast a storm, and noon rolls one on the first turn.
TEST(Missions, DestroyedInTheFirstStorm) {
  Mission m(noon, {"100", "100", "1"});
  m.play();
  EXPECT_EQ(m.path, (std::vector<ScreenId>{ScreenId::Distribution, ScreenId::InFlight,
                                           ScreenId::Destruction, ScreenId::MissionEnd}));
  const Screen& s = m.screen();
  EXPECT_EQ(test::rowOf(s, 1), "                 Asteroid storm        -    Shields inoperative!");
  EXPECT_EQ(test::rowOf(s, 3), "                 Your ship was destroyed");
  EXPECT_EQ(test::rowOf(s, 22), "");
  EXPECT_EQ(test::rowOf(s, 23), prompt);
  // The area of the explosion: a character left there in a colour other than 7 would be debris
  // that was not wiped.
  for (int row = 5; row <= 21; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell c = s.cell(row, col);
      if (c.ch != ' ') {
        EXPECT_EQ(c.fg, 7) << "only stars remain, row " << row << " col " << col;
      }
    }
  }
  EXPECT_EQ(s.border(), 4);
}

// Esc ends in the farewell without a sound; another key makes one click and returns to the menu.
// The second mission is a fresh one, so its click count starts from zero.
TEST(Missions, EscAtThePromptLeadsToTheFarewellWithoutAClick) {
  Mission m(noon, {"300", "1", "150"});
  EXPECT_EQ(m.play("\x1b"), ScreenId::Farewell);
  EXPECT_TRUE(m.h.speaker.tones.empty());
  Mission again(noon, {"300", "1", "150"});
  EXPECT_EQ(again.play("q"), ScreenId::Menu);
  EXPECT_EQ(again.h.clicks(), 1);
}

TEST(Missions, KeyPressedDuringThePauseIsTakenAtThePrompt) {
  Mission m(noon, {"300", "1", "150"});
  // Typed while the report is on the screen, long before the prompt appears.
  m.h.terminal.typeWhenShown("Life support inactive", {"\x1b"});
  // Steps by hand instead of calling play(), stopping when MissionEnd is next but has not run, so
  // that the time of that stage can be measured alone.
  ScreenId id = ScreenId::Distribution;
  while (id != ScreenId::MissionEnd) id = m.flow.step(id);
  const double before = m.h.clock.elapsedSeconds();
  EXPECT_EQ(m.flow.step(id), ScreenId::Farewell);
  EXPECT_NEAR(m.h.clock.elapsedSeconds() - before, 5.0, 0.02) << "the pause, then the waiting key at once";
}

// With 13 turns the sum is 7 + 19.5 + 5 + 5 = 36.5 s. The turn count is checked first, so a
// changed roll shows up as that and not as a wrong wait.
TEST(Missions, WaitsPaceTheWholeMission) {
  Mission m(noon, {"300", "1", "150"});
  m.play();
  // 7 s after the estimate, 13 turns of 1.5 s, 5 s after the voyage, 5 s at the end.
  const auto turns = m.flow.mission().eventCount;
  EXPECT_EQ(turns, 13);
  EXPECT_NEAR(m.h.clock.elapsedSeconds(), 7 + 1.5 * turns + 5 + 5, 0.3);
}

}  // namespace
}  // namespace nova
