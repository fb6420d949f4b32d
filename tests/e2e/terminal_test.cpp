// The terminal contract of the real binary: where it refuses to start, how it shows the
// screen in each palette and size, and that the terminal comes back as it was on every way out.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace nova::e2e {
namespace {

constexpr std::string_view startPrompt = "Press 'S' to";  // title, row 19 from column 31

bool isOneMessageLine(const std::string& text) {
  return text.starts_with("novacaduceus: ") && text.ends_with("\n") && text.find('\n') == text.size() - 1;
}

// The terminal is given back: modes, visible cursor, normal screen.
void expectRestored(const PtySession& session) {
  EXPECT_TRUE(session.modesRestored());
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_FALSE(session.altScreen());
}

TEST(TerminalRefusal, StandardStreamsThatAreNoTerminal) {
  struct Case {
    const char* what;
    Stream in, out;
    const char* named;
  };
  const std::vector<Case> cases = {
      {"output to a pipe", Stream::Terminal, Stream::Pipe, "standard output"},
      {"input from /dev/null", Stream::Null, Stream::Terminal, "standard input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PlainRun run = runPlain(c.in, c.out);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(isOneMessageLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(TerminalRefusal, TerminalTypesThatCannotPositionTheCursor) {
  struct Case {
    const char* what;
    std::vector<std::string> env;
  };
  const std::vector<Case> cases = {
      {"dumb", {"TERM=dumb"}},
      {"unknown", {"TERM=no-such-terminal"}},
      {"unset", {"TERM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session({.env = c.env});
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 2);
    // Standard error is the terminal here: one line on an untouched screen.
    EXPECT_TRUE(session.rowText(1).starts_with("novacaduceus: ")) << session.screenText();
    EXPECT_EQ(session.rowText(2), std::string(80, ' '));
    EXPECT_FALSE(session.altScreen());
    EXPECT_TRUE(session.modesRestored());
  }
}

// Some cells of the title screen, at the game's positions moved by (rowOffset, colOffset).
std::vector<Expected> titleCells(int rowOffset = 0, int colOffset = 0) {
  const std::vector<Expected> cells = {
      {2, 17, "Another release from", 15, 0},
      {19, 31, "Press 'S' to", 11, 0},  // painted black, not the terminal's default
      {21, 1, "[", 15, 1},
      {22, 40, "", anyColour, 1},
      {25, 80, "", anyColour, 0},
  };
  std::vector<Expected> moved;
  for (Expected cell : cells) {
    cell.row += rowOffset;
    cell.col += colOffset;
    moved.push_back(cell);
  }
  return moved;
}

TEST(TerminalScreen, TitleInEachPalette) {
  // 256 colours, 16 colours, 8 colours with bold for the bright ones; read back by the tables.
  for (const char* term : {"xterm-256color", "xterm-16color", "xterm", "tmux-256color", "screen", "linux"}) {
    SCOPED_TRACE(term);
    PtySession session({.term = term});
    const auto title = titleCells();
    ASSERT_TRUE(session.waitForCells(title)) << session.mismatches(title) << session.screenText();
    EXPECT_FALSE(session.cursor().visible);
  }
}

TEST(TerminalScreen, LargerTerminalCentresTheScreenInTheBorderColour) {
  PtySession session({.rows = 30, .cols = 100});
  ASSERT_EQ(gameRow(30, 19), 21);
  ASSERT_EQ(gameCol(100, 31), 41);
  const auto title = titleCells(2, 10);
  ASSERT_TRUE(session.waitForCells(title)) << session.mismatches(title) << session.screenText();

  session.send("s");  // the menu, framed in colour 3
  std::vector<Expected> menu = {
      {gameRow(30, 2), gameCol(100, 31), "Novacaduceus v1.2", 15, 0},
      {gameRow(30, 1), gameCol(100, 1), "", anyColour, 0},
      {gameRow(30, 25), gameCol(100, 80), "", anyColour, 0},
  };
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{
           {1, 1}, {1, 50}, {2, 100}, {28, 50}, {30, 100}, {15, 1}, {15, 10}, {15, 91}, {15, 100}}) {
    menu.push_back({row, col, "", anyColour, 3});
  }
  ASSERT_TRUE(session.waitForCells(menu)) << session.mismatches(menu) << session.screenText();
}

TEST(TerminalScreen, EightyByTwentyFourShowsRowsOneToTwentyFour) {
  PtySession session({.rows = 24, .cols = 80});
  const std::vector<Expected> top = {{2, 17, "Another release from", 15, 0}, {19, 31, "Press 'S' to", 11, 0}};
  ASSERT_TRUE(session.waitForCells(top)) << session.mismatches(top) << session.screenText();
}

TEST(TerminalScreen, TooSmallAsksForMoreRoomUntilResized) {
  PtySession session;
  const auto title = titleCells();
  ASSERT_TRUE(session.waitForCells(title)) << session.mismatches(title);
  session.resize(20, 60);
  ASSERT_TRUE(session.waitForText("80x24")) << session.screenText();
  EXPECT_EQ(session.screenText().find(startPrompt), std::string::npos);
  session.resize(25, 80);
  ASSERT_TRUE(session.waitForCells(title)) << session.mismatches(title) << session.screenText();
  EXPECT_EQ(session.screenText().find("80x24"), std::string::npos);
}

TEST(TerminalRestore, QuitFromTheTitle) {
  PtySession session;
  ASSERT_TRUE(session.waitForTextAt(19, startPrompt));
  EXPECT_FALSE(session.altScreen()) << "the game draws on the terminal's own screen";
  session.send(key::esc);
  ASSERT_TRUE(session.waitForText("Really Quit? (Y/N)"));
  session.send("Y");
  EXPECT_EQ(session.waitForExit(), 0);
  expectRestored(session);
}

TEST(TerminalRestore, TerminatingSignals) {
  for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    PtySession session;
    ASSERT_TRUE(session.waitForTextAt(19, startPrompt));
    session.signal(sig);
    EXPECT_EQ(session.waitForExit(), 128 + sig);
    expectRestored(session);
  }
}

TEST(TerminalRestore, SuspendAndResumeRedrawsEverything) {
  PtySession session;
  ASSERT_TRUE(session.waitForTextAt(19, startPrompt));
  session.signal(SIGTSTP);
  ASSERT_TRUE(session.waitUntil([&] { return session.stopped(); }));
  session.pump(50ms);
  EXPECT_FALSE(session.altScreen());
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_TRUE(session.modesRestored());

  // The shell writes over the screen meanwhile; the game redraws all of it on resuming.
  session.writeAsAnotherProgram("\x1b[H\x1b[2J$ fg\r\n");
  session.pump(50ms);
  ASSERT_EQ(session.screenText().find("Another release from"), std::string::npos);
  session.signal(SIGCONT);
  EXPECT_FALSE(session.altScreen());
  const auto title = titleCells();
  ASSERT_TRUE(session.waitForCells(title)) << session.mismatches(title) << session.screenText();
  EXPECT_FALSE(session.modesRestored());  // raw again
  session.signal(SIGTERM);
  EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
}

// The row showing `text`, or 0.
int rowShowing(const PtySession& session, std::string_view text) {
  for (int row = 1; row <= session.rows(); ++row) {
    if (session.rowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

TEST(TerminalKeys, EntryShowsTheCursorAndTakesEditingKeys) {
  PtySession session;
  ASSERT_TRUE(session.waitForTextAt(19, startPrompt));
  session.send("s");
  ASSERT_TRUE(session.waitForText("Instructions (Y/N) ?"));
  session.send("n");
  ASSERT_TRUE(session.waitForText("To Engines ? ")) << session.screenText();
  const int row = rowShowing(session, "To Engines ? ");
  const int col = static_cast<int>(session.rowText(row).find("To Engines ? ")) + 14;
  // Overwrite mode: an underline cursor just after "? ".
  ASSERT_TRUE(session.waitUntil([&] {
    const auto cursor = session.cursor();
    return cursor.visible && cursor.row == row && cursor.col == col && session.cursorShape() == 2;
  })) << session.cursor().row
      << "," << session.cursor().col << " shape " << session.cursorShape();

  session.send("5");
  session.send(key::left);
  session.send(key::insert);
  ASSERT_TRUE(session.waitUntil([&] { return session.cursorShape() == 1; }));  // insert: a block
  session.send("7");
  ASSERT_TRUE(session.waitForTextAt(row, "? 75")) << session.rowText(row);
  session.send("\xc3\xa9");  // é, a character of code page 437
  ASSERT_TRUE(session.waitForTextAt(row,
                                    "? 7\xc3\xa9"
                                    "5"))
      << session.rowText(row);

  session.send(key::ctrlC);
  ASSERT_TRUE(session.waitForText("*Break*")) << session.screenText();
  ASSERT_TRUE(session.waitForText("Hit any key to return to system"));
  EXPECT_TRUE(session.running());
  session.pump(500ms);  // the short pause before a key is taken
  session.send("x");
  ASSERT_TRUE(session.waitForExit().has_value());
  expectRestored(session);
}

}  // namespace
}  // namespace nova::e2e
