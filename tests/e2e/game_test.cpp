// The real game in a pseudo-terminal, played as a person would: the screens' key cells and
// colours, a whole mission, and the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace nova::e2e {
namespace {

// Each call comes after waitForExit, because the game gives the terminal back only as it ends.
// With the alternate screen off as well, the last text the game drew can still be read from the
// session.
void expectRestored(const PtySession& session) {
  EXPECT_TRUE(session.modesRestored());
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_FALSE(session.altScreen());
}

// Checks the first entry screen cell by cell, then the echo of a typed number, then the restart
// that a refused number causes, and ends the game by a signal in the middle of an entry.
TEST(Game, DistributionScreenAfterSAndN) {
  PtySession game;
  ASSERT_TRUE(reachFirstEntry(game));
  // Each row gives the screen row, the column, the text and its two colours, with rows and columns
  // counted from 1. The prompt fixes where typing starts: "To Engines " fills columns 11 to 21 and
  // "? " columns 22 and 23, so the cursor must wait in column 24.
  const std::vector<Expected> cells = {
      {2, 34, "Novacaduceus", 15, 0},
      {3, 34, "~~~~~~~~~~~~", 11, 0},
      {4, 14, "The planet is", 14, 0},
      {5, 11, "You have", 14, 0},
      {6, 11, "and a time limit of", 14, 0},
      {8, 27, "ENERGY DISTRIBUTION", 15, 0},
      {9, 27, "===================", 11, 0},
      {10, 11, "To Engines ", 14, 0},
      {10, 22, "? ", 15, 0},
  };
  EXPECT_TRUE(game.waitForCells(cells)) << game.mismatches(cells) << game.screenText();
  EXPECT_TRUE(game.cursor().visible) << "the entry waits with the cursor shown";
  EXPECT_EQ(game.cursor().row, 10);
  EXPECT_EQ(game.cursor().col, 24);

  // The next prompt is awaited before the echo is checked, so the whole number has been taken by
  // then.
  game.send("100\r");
  ASSERT_TRUE(game.waitForText("To Life Support ?"));
  EXPECT_TRUE(game.waitForCells({{10, 24, "100", 15, 0}})) << "the entry is echoed in colour 15";
  game.send("0.5\r");
  game.send("150\r");
  // Life support below 1: the screen is drawn again and all three asked anew.
  EXPECT_TRUE(game.waitUntil([&] { return game.textAt(10, 11, 13) == "To Engines ? " && game.textAt(11, 11, 4) == "    "; }))
      << game.screenText();
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitForExit(), 128 + SIGTERM);
  expectRestored(game);
}

// Plays one mission from the first entry to its result, then leaves through the menu and the
// farewell screen with exit status 0.
TEST(Game, WholeMissionToItsOutcomeAndBackToTheMenu) {
  PtySession game;
  ASSERT_TRUE(reachFirstEntry(game));
  // Velocity 2 cannot reach even the nearest planet in time: the mission ends late (or
  // drifting, should engine trouble strike twice), always within the same few seconds.
  game.send("3\r");
  game.send("3\r");
  game.send("495\r");
  ASSERT_TRUE(game.waitForText("Your velocity is 2 parsec per day.", 5s)) << game.screenText();
  ASSERT_TRUE(game.waitForText("In-flight problems", 10s));
  // The long limit covers all the turns of the voyage, which run without any key being sent.
  ASSERT_TRUE(game.waitForText("Press any key for another game", 45s)) << game.screenText();
  // One copy of the screen serves both searches, so the two possible endings are looked for in the
  // same picture.
  const std::string screen = game.screenText();
  EXPECT_TRUE(screen.find("days late !") != std::string::npos ||
              screen.find("You are left drifting in space.") != std::string::npos)
      << screen;
  game.send("x");
  EXPECT_TRUE(game.waitForText("Instructions (Y/N) ?"));
  game.send(key::esc);
  EXPECT_TRUE(game.waitForText("Bye Bye!"));
  game.send("q");
  EXPECT_EQ(game.waitForExit(), 0);
  expectRestored(game);
}

// Two sessions are needed because the walk has two ends: the first goes through the instructions
// to the first entry and breaks off with Ctrl-C, the second visits both notices and leaves by the
// farewell screen.
TEST(Game, WalkThroughEveryScreenToTheEnd) {
  PtySession game;
  ASSERT_TRUE(game.waitForText("Press 'S'"));
  EXPECT_TRUE(game.waitForCells({{2, 17, "Another release from", 15, 0},
                                 {17, 61, "Productions", 11, 0},
                                 {21, 1, "[", 15, 1},
                                 {22, 3, "", 14, 1}}))
      << game.screenText();
  game.send("s");
  ASSERT_TRUE(game.waitForText("Instructions (Y/N) ?"));
  EXPECT_TRUE(game.waitForCells({{2, 31, "Novacaduceus v1.2", 15, 0},
                                 {9, 5, "Ready to take off!", 10, 0},
                                 {18, 19, "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", 6, 0},
                                 {20, 32, "Making <C>ash", 15, 0}}))
      << game.screenText();
  game.send("y");
  ASSERT_TRUE(game.waitForText("Press any key to play"));
  EXPECT_TRUE(game.waitForCells({{18, 29, "Press any key to play", 11, 0}}));
  game.send("k");
  ASSERT_TRUE(game.waitForText("To Engines ?"));
  game.send(key::ctrlC);
  ASSERT_TRUE(game.waitForText("Hit any key to return to system"));
  EXPECT_NE(game.screenText().find("*Break*"), std::string::npos);
  // Without this pause the key below could be thrown away, and the game would go on waiting while
  // waitForExit runs out.
  game.pump(600ms);  // keys typed during the short pause after the message are discarded
  game.send("k");
  // A break ends with status 1, unlike SIGTERM, which gives 128 plus the signal's number.
  EXPECT_EQ(game.waitForExit(), 1);
  expectRestored(game);
  EXPECT_NE(game.screenText().find("Hit any key to return to system"), std::string::npos)
      << "what the game left on the screen stays there";

  PtySession notices;
  ASSERT_TRUE(notices.waitForText("Press 'S'"));
  notices.send("s");
  ASSERT_TRUE(notices.waitForText("Instructions (Y/N) ?"));
  notices.send("s");
  ASSERT_TRUE(notices.waitForText("--==>> Novacaduceus <<==--"));
  EXPECT_TRUE(notices.waitForCells({{3, 23, "************************************", 11, 0},
                                    {5, 28, "--==>> Novacaduceus <<==--", 15, 0},
                                    {23, 34, "Press any key", 15, 0}}))
      << notices.screenText();
  notices.send("m");
  ASSERT_TRUE(notices.waitForText("Instructions (Y/N) ?"));
  notices.send("c");
  ASSERT_TRUE(notices.waitForText("Press <Space> to start"));
  EXPECT_TRUE(notices.waitForCells({{23, 29, "Press <Space> to start", 15, 0}}));
  notices.send(" ");
  ASSERT_TRUE(notices.waitForText("Instructions (Y/N) ?"));
  notices.send(key::esc);
  ASSERT_TRUE(notices.waitForText("Thanks for playing,"));
  EXPECT_TRUE(notices.waitForCells({{12, 27, "-", 11, 0}, {12, 28, "    Thanks for playing,    ", 15, 0}}));
  notices.send("q");
  EXPECT_EQ(notices.waitForExit(), 0);
  expectRestored(notices);
}

// The shared libraries the process has mapped, by file name.
std::set<std::string> librariesOf(pid_t pid) {
  // The maps file has a line for each mapped region, so one library turns up several times; the
  // set keeps its name once.
  std::set<std::string> libraries;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.rfind('/');
    // The search starts at the last slash, so ".so" in a folder's name does not count. A path
    // ending in "/libm.so.6" gives "libm.so.6", and regions without a path are passed over.
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
      libraries.insert(line.substr(slash + 1));
    }
  }
  return libraries;
}

// The game's square roots and roundings are the coprocessor's own instructions: the math
// library, a third of a megabyte at the title, is loaded only with a shared C++ or sanitizer
// runtime, which needs it itself.
TEST(Game, TheTitleLoadsNoMathLibraryOfItsOwn) {
  PtySession game;
  ASSERT_TRUE(game.waitForTextAt(19, "Press 'S' to"));
  // The list must be read while the game still runs, since its /proc entry goes away with the
  // process.
  const std::set<std::string> libraries = librariesOf(game.pid());
  // Names carry version suffixes, so only their beginning is compared. The ".so" in "libm.so"
  // below keeps out other libraries whose names merely start with "libm".
  const auto loaded = [&libraries](const char* prefix) {
    return std::any_of(libraries.begin(), libraries.end(),
                       [prefix](const std::string& name) { return name.starts_with(prefix); });
  };
  std::string names;
  for (const std::string& name : libraries) names += " " + name;
  if (!loaded("libstdc++") && !loaded("libasan") && !loaded("libubsan") && !loaded("libtsan")) {
    EXPECT_FALSE(loaded("libm.so")) << "loaded:" << names;
  }
  // This also guards the check above: had the maps file not been readable, the set would be empty
  // and the absence of libm would prove nothing.
  EXPECT_TRUE(loaded("libncursesw")) << "loaded:" << names;
}

TEST(Game, QuitQuestionOnTheTitleEndsAtOnce) {
  PtySession game;
  ASSERT_TRUE(game.waitForText("Press 'S'"));
  game.send(key::esc);
  ASSERT_TRUE(game.waitForText("Really Quit? (Y/N)"));
  EXPECT_TRUE(game.waitForCells({{22, 30, " Really Quit? (Y/N) ", 15, 4}}));
  // No further key follows the answer: from the title, Y leads straight to the exit with status 0.
  game.send("y");
  EXPECT_EQ(game.waitForExit(), 0);
  expectRestored(game);
}

}  // namespace
}  // namespace nova::e2e
