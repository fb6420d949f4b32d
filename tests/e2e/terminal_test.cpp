// The terminal contract of the real binary: where it refuses to start, how it shows the
// screen in each palette and size, and that the terminal comes back as it was on every way out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pty_harness.h"
#include "sgr_reader.h"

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

// The game's 25 rows as the terminal shows them, wherever the screen stands.
std::vector<std::string> gameRows(const PtySession& session) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row)
    rows.push_back(session.textAt(gameRow(session.rows(), row), gameCol(session.cols(), 1), 80));
  return rows;
}

TEST(TerminalScreen, ResizingLosesNoKeyAndNoCell) {
  PtySession session;
  ASSERT_TRUE(session.waitForTextAt(19, startPrompt));
  // During the marquee: the title moves to the middle, and a key typed meanwhile counts.
  session.resize(30, 100);
  const auto centredTitle = titleCells(2, 10);
  ASSERT_TRUE(session.waitForCells(centredTitle)) << session.mismatches(centredTitle) << session.screenText();
  session.send("s");
  session.resize(25, 80);
  const std::vector<Expected> menu = {{2, 31, "Novacaduceus v1.2", 15, 0}, {20, 32, "Making <C>ash", 15, 0}};
  ASSERT_TRUE(session.waitForCells(menu)) << session.mismatches(menu) << session.screenText();

  // During an entry: what was typed before, between and after the resizes all arrives.
  session.send("n");
  ASSERT_TRUE(session.waitForText("To Engines ? "));
  session.send("12");
  ASSERT_TRUE(session.waitForCells({{10, 22, "? 12", 15, 0}})) << session.screenText();
  std::vector<std::string> expected = gameRows(session);
  session.resize(30, 100);
  ASSERT_TRUE(session.waitUntil([&] { return gameRows(session) == expected; })) << session.screenText();
  EXPECT_EQ(session.backgroundAt(1, 1), 14) << "the margin in the border colour";
  session.send("3");
  expected[9].replace(25, 1, "3");
  ASSERT_TRUE(session.waitUntil([&] { return gameRows(session) == expected; })) << session.screenText();
  session.resize(25, 80);
  ASSERT_TRUE(session.waitUntil([&] { return gameRows(session) == expected; })) << session.screenText();
  session.send(key::enter);
  ASSERT_TRUE(session.waitForText("To Life Support ? ")) << session.screenText();
  EXPECT_TRUE(session.waitForCells({{10, 24, "123", 15, 0}, {8, 27, "ENERGY DISTRIBUTION", 15, 0}}))
      << session.screenText();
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
  // Every signal whose default action ends the process: the terminal is given back, then
  // the game ends by that same signal. SIGINT and the crash signals are tested elsewhere.
  std::vector<int> signals = {SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU,
                              SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,  SIGSTKFLT, SIGTRAP, SIGSYS,
                              SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  for (const int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    PtySession session;
    ASSERT_TRUE(session.waitForTextAt(19, startPrompt));
    session.signal(sig);
    EXPECT_EQ(session.waitForExit(), 128 + sig);
    EXPECT_TRUE(session.killedBySignal());
    expectRestored(session);
  }
}

TEST(TerminalRestore, CrashRestoresThenDiesByTheSameSignal) {
  struct Case {
    int sig;
    bool atEntry;  // at the first entry, cursor shown as an underline; else the title, hidden
  };
  for (const Case c : {Case{SIGSEGV, true}, Case{SIGABRT, true}, Case{SIGBUS, true}, Case{SIGSEGV, false}}) {
    SCOPED_TRACE(std::to_string(c.sig) + (c.atEntry ? " at the entry" : " on the title"));
    PtySession session;
    if (c.atEntry) {
      ASSERT_TRUE(reachFirstEntry(session));
      ASSERT_TRUE(session.waitUntil([&] { return session.cursorShape() == 2; }));
    } else {
      ASSERT_TRUE(session.waitForTextAt(19, startPrompt));
      ASSERT_FALSE(session.cursor().visible);
    }
    session.signal(c.sig);
    EXPECT_EQ(session.waitForExit(), 128 + c.sig);
    expectRestored(session);
    EXPECT_EQ(session.cursorShape(), 1) << "the cursor style is the terminal's default again";
  }
}

std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window closed under the game. With the hang-up signal, the game ends by it; with it
// ignored (nohup), the failing reads tell the game, which ends with status 1 and says why once
// the terminal is given back; a recording ends with that status too. Either way at once.
TEST(TerminalRestore, TheTerminalGoingAwayEndsTheGameAsAFailure) {
  struct Case {
    const char* what;
    bool hangUpIgnored;
    bool atEntry;
    const char* recording;  // --record or --replay (of the recording before), or none
    int status;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"hang-up at the entry", false, true, "", 128 + SIGHUP, ""},
      {"nohup, at the entry", true, true, "", 1, "novacaduceus: the terminal went away\n"},
      {"nohup, on the title", true, false, "", 1, "novacaduceus: the terminal went away\n"},
      {"nohup, recorded", true, true, "--record", 1, "novacaduceus: the terminal went away\n"},
      {"nohup, replaying", true, false, "--replay", 1, "novacaduceus: the terminal went away\n"},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("nova-going-away-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto errors = dir / "stderr", recording = dir / "game.nvr";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args;
    if (*c.recording != '\0') args = {c.recording, recording.string()};
    PtySession session({.args = args, .hangUpIgnored = c.hangUpIgnored, .errorFile = errors.string()});
    if (c.atEntry)
      ASSERT_TRUE(reachFirstEntry(session));
    else
      ASSERT_TRUE(session.waitForTextAt(19, startPrompt));
    session.hangUp();
    EXPECT_EQ(session.waitForExit(1s), c.status) << "no loop on the failing terminal";
    EXPECT_EQ(contentsOf(errors), c.said);
    if (std::string_view(c.recording) == "--record") {
      const PlainRun check = runPlain(Stream::Null, Stream::Pipe, {}, 10s, {"--replay", recording.string(), "--check"});
      EXPECT_EQ(check.status, 0) << check.err;
      EXPECT_NE(check.out.find("end: the game ended with status 1 after step"), std::string::npos) << check.out;
    }
  }
  std::filesystem::remove_all(dir);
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

// A wait that only a key ends blocks in the kernel: over two seconds the game's threads are not
// switched in once (a wait on a timer of half a second would be, four times at least).
TEST(TerminalKeys, WaitsForAKeyDoNotWakeTheProcess) {
  struct Case {
    const char* wait;
    const char* menuKey;
    const char* shown;
  };
  for (const Case& c : {Case{"the instructions", "y", "Press any key to play"}, Case{"an entry", "n", "To Engines ?"}}) {
    SCOPED_TRACE(c.wait);
    PtySession session;
    ASSERT_TRUE(session.waitForTextAt(19, startPrompt));
    session.send("s");
    ASSERT_TRUE(session.waitForText("Instructions (Y/N) ?"));
    session.send(c.menuKey);
    ASSERT_TRUE(session.waitForText(c.shown));
    session.pump(300ms);  // the key's click and the last frame
    const long long before = wakeUpsOf(session.pid());
    ASSERT_GE(before, 0);
    session.pump(2000ms);
    EXPECT_LE(wakeUpsOf(session.pid()) - before, 1);
    session.signal(SIGTERM);
    ASSERT_TRUE(session.waitForExit().has_value());
  }
}

TEST(TerminalKeys, CharactersOutsideCodePage437RingTheBellAndAreRefused) {
  PtySession session;
  ASSERT_TRUE(reachFirstEntry(session));
  for (const char* text : {"\xe2\x82\xac", "\xe4\xb8\xad"}) {  // the euro sign, a CJK character
    SCOPED_TRACE(text);
    const int bells = session.bells();
    session.send(text);
    EXPECT_TRUE(session.waitUntil([&] { return session.bells() > bells; }));
  }
  session.send("5");
  EXPECT_TRUE(session.waitForCells({{10, 22, "? 5 ", 15, 0}})) << session.rowText(10);
  EXPECT_EQ(session.cursor().col, 25);
}

TEST(TerminalKeys, PasteArrivesInOrderAsTypeAhead) {
  PtySession session;
  ASSERT_TRUE(reachFirstEntry(session));
  const std::string paste = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // one write of 40 bytes
  session.send(paste);
  session.send(key::enter);
  ASSERT_TRUE(session.waitForText("To Life Support ? ")) << session.screenText();
  EXPECT_TRUE(session.waitForCells({{10, 22, "? " + paste + " ", 15, 0}})) << session.rowText(10);
}

// ---- Inside tmux

// A tmux server of the test's own, on a socket no other run shares; gone at the end.
class TmuxServer {
 public:
  TmuxServer() : socket_("nova-test-" + std::to_string(getpid())) {}
  ~TmuxServer() {
    const auto path = run({"display-message", "-p", "#{socket_path}"});
    run({"kill-server"});
    if (path && path->size() > 1) unlink(path->substr(0, path->size() - 1).c_str());  // tmux leaves it
  }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // tmux's standard output for one command line; nothing when tmux cannot run or fails.
  std::optional<std::string> run(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      unsetenv("TMUX");  // not a client of a tmux the tests may run inside
      execvp("tmux", pointers.data());
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char bytes[4096];
    for (ssize_t n; (n = read(out[0], bytes, sizeof bytes)) > 0;)
      text.append(bytes, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
  }

 private:
  std::string socket_;
};

// One cell of a pane captured with its escape sequences (capture-pane -e).
struct CapturedCell {
  std::string ch;        // UTF-8
  int fg = -1, bg = -1;  // PC colours, -1 for the default or one outside the tables
};

// The captured pane's cells, rows 1-based from index 0.
std::vector<std::vector<CapturedCell>> decodeCapture(const std::string& text) {
  std::vector<std::vector<CapturedCell>> rows;
  SgrReader reader;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    auto& row = rows.emplace_back();
    for (const SgrCell& cell : reader.read(std::string_view(text).substr(at, end - at))) {
      row.push_back({cell.ch, cell.fg < 0 ? -1 : pcColourOfIndex(cell.fg, true, cell.bold),
                     cell.bg < 0 ? -1 : pcColourOfIndex(cell.bg, false, false)});
    }
    at = end + 1;
  }
  return rows;
}

// What of `cells` the captured pane does not show; empty when all of it is there.
std::string captureMismatches(const std::vector<std::vector<CapturedCell>>& pane,
                              const std::vector<Expected>& cells) {
  std::string report;
  for (const Expected& expected : cells) {
    std::string shown;
    bool coloursOk = true;
    for (std::size_t i = 0; i < expected.text.size(); ++i) {  // ASCII texts
      const auto row = static_cast<std::size_t>(expected.row),
                 col = static_cast<std::size_t>(expected.col) + i;
      const bool inside = row >= 1 && row <= pane.size() && col >= 1 && col <= pane[row - 1].size();
      const CapturedCell cell = inside ? pane[row - 1][col - 1] : CapturedCell{" "};
      shown += cell.ch;
      coloursOk = coloursOk && (expected.fg == anyColour || cell.fg == expected.fg) &&
                  (expected.bg == anyColour || cell.bg == expected.bg);
    }
    if (shown != expected.text || !coloursOk)
      report += "row " + std::to_string(expected.row) + ": '" + shown + "' for '" + expected.text + "'\n";
  }
  return report;
}

TEST(TerminalInTmux, KeysAndColoursSurviveTheMultiplexer) {
  TmuxServer tmux;
  if (!tmux.run({"-V"})) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.run({"new-session", "-d", "-s", "nova", "-x", "80", "-y", "25",
                        "env LANG=C.UTF-8 TZ=UTC NOVACADUCEUS_SOUND=off " NOVA_BINARY, ";", "set", "-sg",
                        "escape-time", "10"}));
  std::string lastCapture;
  auto shows = [&](const std::vector<Expected>& cells) {
    const auto until = std::chrono::steady_clock::now() + defaultTimeout;
    while (std::chrono::steady_clock::now() < until) {
      if (const auto capture = tmux.run({"capture-pane", "-p", "-e", "-N", "-t", "nova"})) {
        lastCapture = *capture;
        if (captureMismatches(decodeCapture(lastCapture), cells).empty()) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };
  auto keys = [&](std::vector<std::string> names) {
    names.insert(names.begin(), {"send-keys", "-t", "nova"});
    ASSERT_TRUE(tmux.run(names));
  };

  ASSERT_TRUE(shows({{19, 31, "Press 'S' to", 11, 0}, {2, 17, "Another release from", 15, 0}}))
      << lastCapture;
  keys({"Escape"});
  ASSERT_TRUE(shows({{22, 30, " Really Quit? (Y/N) ", 15, 4}})) << lastCapture;
  keys({"n"});
  keys({"S"});
  ASSERT_TRUE(shows({{2, 31, "Novacaduceus v1.2", 15, 0}})) << lastCapture;
  keys({"N"});
  ASSERT_TRUE(
      shows({{8, 27, "ENERGY DISTRIBUTION", 15, 0}, {10, 11, "To Engines ", 14, 0}, {10, 22, "? ", 15, 0}}))
      << lastCapture;
  keys({"12", "Left", "BSpace", "Enter"});
  EXPECT_TRUE(shows({{10, 22, "? 2 ", 15, 0}, {11, 11, "To Life Support ", 14, 0}, {11, 27, "? ", 15, 0}}))
      << lastCapture;
}

}  // namespace
}  // namespace nova::e2e
