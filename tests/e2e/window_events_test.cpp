// Window events reaching the real game in each kind of state: a resize (the screen centred
// again, the margin in the screen's border colour), a window too small (the request for more
// room, then the game again) and a suspend while another program writes on the terminal.
// Each must show at once. A deadline well under what is left of a timed wait tells a redraw
// now from one when the wait is over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace nova::e2e {
namespace {

// Well under what is left of the 7-second result wait and the 5-second end-of-mission pause.
constexpr Millis soon = 1s;
// Well under the 1.5 s after a voyage turn.
constexpr Millis withinATurn = 600ms;
// Well under the half seconds the destruction's waits are made of.
constexpr Millis withinAFrame = 300ms;

// Ctrl+Z in the shell: the game stops, the shell writes over the screen in colours of its own,
// and fg continues the game.
testing::AssertionResult suspendWhileAnotherProgramWrites(PtySession& game, const ShownScreen& shown) {
  game.signal(SIGTSTP);
  if (!game.waitUntil([&] { return game.stopped(); }, 3s))
    return testing::AssertionFailure() << "not stopped";
  game.writeAsAnotherProgram("\x1b[0;44m\x1b[2J\x1b[H$ jobs\r\n[1]+  Stopped    novacaduceus\r\n$ fg\r\n");
  game.pump(30ms);
  if (differencesFrom(game, shown).empty())
    return testing::AssertionFailure() << "the other program's output did not reach the screen";
  game.signal(SIGCONT);
  return testing::AssertionSuccess();
}

TEST(WindowEvents, MarqueeKeyWaitsAndEntryRedrawAtOnce) {
  struct Size {
    int rows, cols;
  };
  struct State {
    const char* what;
    std::string keys;  // from the state before
    std::string_view marker;
    Size size, tooSmall;
    int border;
    int steadyRows;  // the marquee moves below row 20
    std::vector<Expected> cells;
  };
  // clang-format off
  const std::vector<State> states = {
      {"title's marquee", "", "Press 'S' to", {30, 100}, {24, 79}, 0, 20,
       {{2, 17, "Another release from", 15, 0}, {19, 31, "Press 'S' to", 11, 0}, {21, 1, "[", 15, 1}}},
      {"menu", "s", "Instructions (Y/N) ?", {27, 90}, {23, 80}, 3, 25,
       {{2, 31, "Novacaduceus v1.2", 15, 0}, {20, 32, "Making <C>ash", 15, 0}}},
      {"share notice", "s", "--==>> Novacaduceus <<==--", {31, 101}, {20, 60}, 8, 25,
       {{5, 28, "--==>> Novacaduceus <<==--", 15, 0}, {23, 34, "Press any key", 15, 0}}},
      {"instructions", "my", "Press any key to play", {24, 80}, {10, 40}, 3, 25,
       {{18, 29, "Press any key to play", 11, 0}}},
      {"entry", "k12", "To Engines ? 12", {50, 132}, {24, 79}, 14, 25,
       {{10, 11, "To Engines ", 14, 0}, {10, 22, "? 12", 15, 0}}},
  };
  // clang-format on
  PtySession game;
  for (const State& state : states) {
    SCOPED_TRACE(state.what);
    if (!state.keys.empty()) game.send(state.keys);
    ASSERT_TRUE(game.waitForText(state.marker)) << game.screenText();
    const ShownScreen shown = captureShown(game, state.border, state.cells, state.steadyRows);
    game.resize(state.size.rows, state.size.cols);
    EXPECT_EQ(notShownAgain(game, shown, soon), "")
        << "resized to " << state.size.cols << "x" << state.size.rows;
    ASSERT_TRUE(suspendWhileAnotherProgramWrites(game, shown));
    EXPECT_EQ(notShownAgain(game, shown, soon), "") << "resumed";
    game.resize(state.tooSmall.rows, state.tooSmall.cols);
    EXPECT_EQ(noSizeRequest(game, state.marker, soon), "");
    game.resize(state.size.rows, state.size.cols);
    EXPECT_EQ(notShownAgain(game, shown, soon), "") << "enlarged again";
  }
  // The entry goes on where it was.
  game.send("3\r");
  const auto next = centred({{10, 22, "? 123", 15, 0}, {11, 11, "To Life Support ", 14, 0}}, 50, 132);
  EXPECT_TRUE(game.waitForCells(next)) << game.mismatches(next) << game.screenText();
}

TEST(WindowEvents, ResultWaitAndVoyageRedrawAtOnce) {
  PtySession game;
  ASSERT_TRUE(reachFirstEntry(game));
  game.send("100\r200\r150\r");
  ASSERT_TRUE(game.waitForText("Your velocity is 10 parsec per day.", 5s)) << game.screenText();
  // From here 7 seconds pass before the voyage; every check below ends well before.
  const ShownScreen result = captureShown(
      game, 14, {{13, 13, "Your velocity is 10 parsec per day.", 14, 0}, {10, 22, "? 100", 15, 0}});
  game.resize(30, 100);
  EXPECT_EQ(notShownAgain(game, result, soon), "") << "resized during the result wait";
  ASSERT_TRUE(suspendWhileAnotherProgramWrites(game, result));
  EXPECT_EQ(notShownAgain(game, result, soon), "") << "resumed during the result wait";
  game.resize(20, 60);
  EXPECT_EQ(noSizeRequest(game, "ENERGY DISTRIBUTION", soon), "") << "too small during the result wait";
  game.resize(27, 90);
  EXPECT_EQ(notShownAgain(game, result, soon), "") << "enlarged during the result wait";

  // The voyage's first turn is followed by a wait of 1.5 s.
  ASSERT_TRUE(game.waitForText("In-flight problems", 8s)) << game.screenText();
  const ShownScreen voyage = captureShown(game, 4, {{5, 31, "In-flight problems", 13, 0}});
  game.resize(31, 101);
  EXPECT_EQ(notShownAgain(game, voyage, withinATurn), "") << "resized during a turn of the voyage";
}

// True while a ship glyph (yellow) stands in the destruction's frame, rows 5-21, columns 9-68.
bool shipGlyphsShown(const PtySession& game) {
  for (int row = 5; row <= 21; ++row) {
    for (int col = 9; col <= 68; ++col) {
      const int r = gameRow(game.rows(), row), c = gameCol(game.cols(), col);
      if (game.charAt(r, c) != U' ' && game.foregroundAt(r, c) == 14) return true;
    }
  }
  return false;
}

// The row of the game's screen showing `text`, or 0.
int gameRowShowing(const PtySession& game, std::string_view text) {
  const auto rows = gameRowsShown(game);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
  }
  return 0;
}

TEST(WindowEvents, ToTheEndOfAMission) {
  PtySession game;
  ASSERT_TRUE(reachFirstEntry(game));
  // Velocity 2 never arrives in time, so the mission ends straight after the voyage; shields
  // of 1 fall to the first asteroid storm, when one strikes (most voyages).
  game.send("3\r3\r1\r");
  ASSERT_TRUE(game.waitUntil(
      [&] {
        const std::string text = game.screenText();
        return text.find("Your ship was destroyed") != std::string::npos ||
               text.find("Arrived in") != std::string::npos ||
               text.find("You are left drifting in space.") != std::string::npos;
      },
      45s))
      << game.screenText();

  int border = 5;  // of the arrival report and the drift
  if (game.screenText().find("Your ship was destroyed") != std::string::npos) {
    border = 4;  // the voyage's, kept by the animation
    ShownScreen frame = captureShown(game, border,
                                     {{1, 18, "Asteroid storm        -    ", 10, 0},
                                      {1, 45, "Shields inoperative!", 11, 0},
                                      {3, 18, "Your ship was destroyed", 15, 0}});
    game.resize(30, 100);
    EXPECT_EQ(notShownAgain(game, frame, withinAFrame), "") << "resized during the first frame";
    // The frames go on meanwhile; the heading above them stays.
    frame.steadyRows = 4;
    const std::uint32_t seed = 4242;
    resizeStorm(game, seed, 50, 27, 90);
    EXPECT_EQ(notShownAgain(game, frame, soon), "") << "after a resize storm, seed " << seed;
    // After the last frame, stars only, half a second passes before the end-of-mission pause.
    ASSERT_TRUE(game.waitUntil([&] { return !shipGlyphsShown(game); }, 6s)) << game.screenText();
    game.pump(600ms);
  } else {
    std::cout << "[   NOTE   ] no asteroid storm struck: the animation was not reached\n";
  }

  // The end-of-mission pause: 5 seconds before the prompt.
  const ShownScreen pause = captureShown(game, border);
  game.resize(33, 110);
  EXPECT_EQ(notShownAgain(game, pause, soon), "") << "resized during the end-of-mission pause";
  ASSERT_TRUE(suspendWhileAnotherProgramWrites(game, pause));
  EXPECT_EQ(notShownAgain(game, pause, soon), "") << "resumed during the end-of-mission pause";

  ASSERT_TRUE(game.waitForText("Press any key for another game", 6s)) << game.screenText();
  const int row = gameRowShowing(game, "Press any key for another game");
  const ShownScreen prompt = captureShown(game, border, {{row, 24, "Press any key for another game", 10, 0}});
  game.resize(26, 84);
  EXPECT_EQ(notShownAgain(game, prompt, soon), "") << "resized at the prompt";
  ASSERT_TRUE(suspendWhileAnotherProgramWrites(game, prompt));
  EXPECT_EQ(notShownAgain(game, prompt, soon), "") << "resumed at the prompt";

  // A storm of bytes at the end of a mission: whatever it leads to, the game ends by one of its
  // own ends.
  const std::uint32_t seed = 77;
  SCOPED_TRACE("byte storm, seed " + std::to_string(seed));
  sendInPieces(game, byteStorm(seed, 300), seed);
  EXPECT_EQ(endByKnownKeys(game), "");
  EXPECT_TRUE(game.modesRestored());
  EXPECT_TRUE(game.cursor().visible);
}

// ---- Windows far beyond any screen

// ncurses keeps a window's size in a short and holds every one of its cells several times over.
// The game hands it no more than the window's top-left part, at most 1,000 columns and rows and
// a quarter of a million cells, and centres its screen there; whatever the window says, it
// goes on within 50 MB. The emulator shows that part.
struct HugeWindow {
  int rows, cols;
  int usedRows, usedCols;
};
constexpr HugeWindow hugeWindows[] = {
    {25, 32767, 25, 1000}, {32767, 80, 1000, 80}, {25, 32768, 25, 1000},     {32768, 80, 1000, 80},
    {25, 40000, 25, 1000}, {40000, 80, 1000, 80}, {10000, 10000, 250, 1000},
};
constexpr long mostMemoryKb = 50 * 1024;
// Far more than the game needs: a game that took such a window whole fails at once under it,
// rather than taking gigabytes of the machine's memory.
constexpr long roomyAddressSpaceKb = 512 * 1024;

std::string sizeOf(const HugeWindow& window) {
  return std::to_string(window.cols) + "x" + std::to_string(window.rows);
}

// Empty once `cells` show, within a few seconds; otherwise what differs, or how the game ended.
std::string notShown(PtySession& game, const std::vector<Expected>& cells) {
  if (game.waitForCells(cells, 3s)) return "";
  if (!game.running()) return "the game ended with status " + std::to_string(game.waitForExit(0ms).value_or(-1));
  return game.mismatches(cells);
}

const std::vector<Expected> titleCells = {{2, 17, "Another release from", 15, 0}, {19, 31, "Press 'S' to", 11, 0}};

TEST(HugeWindows, StartingInOne) {
  for (const HugeWindow& window : hugeWindows) {
    SCOPED_TRACE(sizeOf(window));
    PtySession game({.rows = window.usedRows,
                     .cols = window.usedCols,
                     .windowRows = window.rows,
                     .windowCols = window.cols,
                     .addressSpaceKb = roomyAddressSpaceKb});
    const std::string titleMissing = notShown(game, centred(titleCells, window.usedRows, window.usedCols));
    EXPECT_EQ(titleMissing, "");
    if (!titleMissing.empty()) continue;
    EXPECT_EQ(marginMismatches(game, 0), "");
    game.send("s");
    EXPECT_EQ(notShown(game, centred({{2, 31, "Novacaduceus v1.2", 15, 0}}, window.usedRows, window.usedCols)), "");
    EXPECT_LT(peakMemoryKbOf(game.pid()), mostMemoryKb);
  }
}

TEST(HugeWindows, ResizedToOneInAnEntry) {
  PtySession game({.addressSpaceKb = roomyAddressSpaceKb});
  ASSERT_TRUE(reachFirstEntry(game));
  std::string typed = "1";
  game.send(typed);
  const auto entry = [&typed](int rows, int cols) {
    return centred({{10, 11, "To Engines ", 14, 0}, {10, 22, "? " + typed, 15, 0}}, rows, cols);
  };
  for (const HugeWindow& window : hugeWindows) {
    SCOPED_TRACE(sizeOf(window));
    game.resizeBeyond(window.rows, window.cols, window.usedRows, window.usedCols);
    // A key typed meanwhile lands in the entry.
    const std::string key(1, static_cast<char>('1' + typed.size()));
    game.send(key);
    typed += key;
    EXPECT_EQ(notShown(game, entry(window.usedRows, window.usedCols)), "");
    ASSERT_TRUE(game.running());
    EXPECT_EQ(marginMismatches(game, 14), "");
    const auto cursor = game.cursor();
    EXPECT_EQ(cursor.row, gameRow(window.usedRows, 10));
    EXPECT_EQ(cursor.col, gameCol(window.usedCols, 24 + static_cast<int>(typed.size())));
  }
  game.resize(25, 80);
  EXPECT_TRUE(game.waitForCells(entry(25, 80))) << game.mismatches(entry(25, 80)) << game.screenText();
  EXPECT_LT(peakMemoryKbOf(game.pid()), mostMemoryKb);
}

TEST(HugeWindows, ResizedToOneInAReplay) {
  const auto dir = std::filesystem::temp_directory_path() / ("nova-huge-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string recording = (dir / "title.nvr").string();
  {
    PtySession game({.args = {"--record", recording}});
    ASSERT_TRUE(game.waitForCells(titleCells)) << game.mismatches(titleCells);
    game.pump(300ms);
    game.signal(SIGTERM);
    ASSERT_EQ(game.waitForExit(), 128 + SIGTERM);
  }
  // At a tenth of the pace the recording's title lasts seconds.
  PtySession replay({.args = {"--replay", recording, "--speed", "0.1"}, .addressSpaceKb = roomyAddressSpaceKb});
  ASSERT_TRUE(replay.waitForCells(titleCells)) << replay.mismatches(titleCells);
  for (const HugeWindow& window : hugeWindows) {
    SCOPED_TRACE(sizeOf(window));
    replay.resizeBeyond(window.rows, window.cols, window.usedRows, window.usedCols);
    EXPECT_EQ(notShown(replay, centred(titleCells, window.usedRows, window.usedCols)), "");
    ASSERT_TRUE(replay.running());
  }
  EXPECT_LT(peakMemoryKbOf(replay.pid()), mostMemoryKb);
  replay.send("q");
  EXPECT_EQ(replay.waitForExit(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nova::e2e
