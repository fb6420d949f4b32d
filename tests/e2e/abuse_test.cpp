// The real game under abuse: a huge paste into an entry, storms of random bytes and escape
// sequences on every screen, and storms of resizes. It keeps answering or ends by one of its
// own ends, never by a signal, and gives the terminal back.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace nova::e2e {
namespace {

constexpr Millis soon = 1s;  // well under what is left of the wait being abused

void expectRestored(const PtySession& game) {
  EXPECT_TRUE(game.modesRestored());
  EXPECT_TRUE(game.cursor().visible);
}

// The distribution's first entry as shown from (10, 24) on, up to the first blank.
std::string firstEntry(const PtySession& game) {
  std::string text;
  for (int row = 10, col = 24; row <= 14;) {
    const char32_t ch = game.charAt(row, col);
    if (ch == U' ') break;
    text.push_back(static_cast<char>(ch));
    if (++col > 80) {
      col = 1;
      ++row;
    }
  }
  return text;
}

TEST(Abuse, PasteOfTenThousandCharactersIntoAnEntry) {
  constexpr std::string_view alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string paste;
  while (paste.size() < 10000) paste += alphabet;
  paste.resize(10000);

  PtySession game;
  ASSERT_TRUE(reachFirstEntry(game));
  const std::vector<std::vector<std::size_t>> writes = {{10000}, {4000, 3000, 2000, 1000}};
  for (const auto& lengths : writes) {
    SCOPED_TRACE(std::to_string(lengths.size()) + " writes");
    const int bells = game.bells();
    std::size_t at = 0;
    for (const std::size_t length : lengths) {
      game.send(std::string_view(paste).substr(at, length));
      at += length;
    }
    // Through with the paste once the bell has rung and neither the entry nor the bells change
    // any more.
    std::string entry;
    int rung = -1;
    for (int looks = 0; game.bells() == bells || entry != firstEntry(game) || rung != game.bells(); ++looks) {
      ASSERT_LT(looks, 30) << "the paste does not settle, or no bell rang\n" << game.screenText();
      entry = firstEntry(game);
      rung = game.bells();
      game.pump(300ms);
    }
    game.send(key::home);  // still answering: the cursor goes back to the entry's start
    ASSERT_TRUE(game.waitUntil([&] {
      const auto cursor = game.cursor();
      return cursor.visible && cursor.row == 10 && cursor.col == 24;
    })) << game.screenText();
    const std::string kept = firstEntry(game);
    EXPECT_LE(kept.size(), 255u) << kept;
    EXPECT_TRUE(kept.starts_with(paste.substr(0, 16))) << kept;  // the first keys are never refused

    game.send(key::esc);
    ASSERT_TRUE(game.waitUntil([&] { return firstEntry(game).empty(); })) << game.screenText();
  }
  game.send("100\r200\r150\r");
  EXPECT_TRUE(game.waitForText("Your velocity is 10 parsec per day.", 5s)) << game.screenText();
  EXPECT_TRUE(game.waitForText("In-flight problems", 9s)) << game.screenText();
}

TEST(Abuse, ByteStormsOnEachScreen) {
  struct Step {
    std::string keys;
    std::string_view shows;
  };
  struct Case {
    const char* screen;
    std::vector<Step> steps;  // from the title on
  };
  const std::string esc(key::esc);
  const std::vector<Case> cases = {
      {"title", {}},
      {"quit question", {{esc, "Really Quit? (Y/N)"}}},
      {"menu", {{"s", "Instructions (Y/N) ?"}}},
      {"instructions", {{"s", "Instructions (Y/N) ?"}, {"y", "Press any key to play"}}},
      {"share notice", {{"s", "Instructions (Y/N) ?"}, {"s", "--==>> Novacaduceus <<==--"}}},
      {"cash notice", {{"s", "Instructions (Y/N) ?"}, {"c", "Press <Space> to start"}}},
      {"farewell", {{"s", "Instructions (Y/N) ?"}, {esc, "Thanks for playing,"}}},
      {"entry", {{"s", "Instructions (Y/N) ?"}, {"n", "To Engines ?"}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const auto seed = static_cast<std::uint32_t>(1000 + i);
    SCOPED_TRACE(std::string(c.screen) + ", seed " + std::to_string(seed));
    PtySession game;
    ASSERT_TRUE(game.waitForText("Press 'S' to"));
    for (const Step& step : c.steps) {
      game.send(step.keys);
      ASSERT_TRUE(game.waitForText(step.shows)) << game.screenText();
    }
    sendInPieces(game, byteStorm(seed, 400), seed);
    EXPECT_EQ(endByKnownKeys(game), "");
    expectRestored(game);
  }
}

TEST(Abuse, StormsDuringTheResultWaitAndTheVoyage) {
  PtySession game;
  ASSERT_TRUE(reachFirstEntry(game));
  game.send("100\r200\r150\r");
  ASSERT_TRUE(game.waitForText("Your velocity is 10 parsec per day.", 5s)) << game.screenText();
  // Everything below until the voyage ends well before the 7 seconds of the wait are over.
  const ShownScreen result = captureShown(
      game, 14,
      {{13, 13, "Your velocity is 10 parsec per day.", 14, 0}, {8, 27, "ENERGY DISTRIBUTION", 15, 0}});
  struct Storm {
    std::uint32_t seed;
    int rows, cols;
  };
  for (const Storm storm : {Storm{7, 30, 100}, Storm{8, 22, 70}, Storm{9, 26, 81}}) {
    SCOPED_TRACE("resize storm, seed " + std::to_string(storm.seed));
    resizeStorm(game, storm.seed, 50, storm.rows, storm.cols);
    if (storm.rows >= 24 && storm.cols >= 80)
      EXPECT_EQ(notShownAgain(game, result, soon), "");
    else
      EXPECT_EQ(noSizeRequest(game, "ENERGY DISTRIBUTION", soon), "");
  }
  // The wait takes no keys: a storm of bytes changes nothing on the screen.
  sendInPieces(game, byteStorm(11, 200), 11);
  game.pump(100ms);
  EXPECT_EQ(differencesFrom(game, result), "") << "after a byte storm, seed 11\n" << game.screenText();

  // The voyage comes at its time, and answers a resize during its turns under a storm of bytes.
  ASSERT_TRUE(game.waitForText("In-flight problems", 8s)) << game.screenText();
  sendInPieces(game, byteStorm(12, 200), 12);
  const ShownScreen voyage = captureShown(game, 4, {{5, 31, "In-flight problems", 13, 0}}, 6);
  game.resize(28, 96);
  EXPECT_EQ(notShownAgain(game, voyage, 600ms), "") << "after a byte storm, seed 12";
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitForExit(), 128 + SIGTERM);
  expectRestored(game);
}

TEST(Abuse, ResizeStormsOnTheMarquee) {
  PtySession game;
  ASSERT_TRUE(game.waitForText("Press 'S' to"));
  const ShownScreen title = captureShown(
      game, 0, {{2, 17, "Another release from", 15, 0}, {19, 31, "Press 'S' to", 11, 0}, {21, 1, "[", 15, 1}},
      20);
  resizeStorm(game, 21, 50, 50, 132);
  EXPECT_EQ(notShownAgain(game, title, soon), "") << "seed 21";
  resizeStorm(game, 22, 50, 20, 60);
  EXPECT_EQ(noSizeRequest(game, "Press 'S' to", soon), "") << "seed 22";
  game.resize(26, 81);
  EXPECT_EQ(notShownAgain(game, title, soon), "");
  game.send("s");  // still answering
  EXPECT_TRUE(game.waitForText("Instructions (Y/N) ?")) << game.screenText();
}

}  // namespace
}  // namespace nova::e2e
