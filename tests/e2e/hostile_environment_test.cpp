// The real binary where the world around it misbehaves: a terminal that stops reading, terminal
// descriptions that are broken or hostile, too few descriptors or too little memory, standard
// streams closed or open only one way. It starts and plays, or refuses with one line and
// status 2; a terminating signal always ends it, with the terminal given back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_harness.h"

namespace nova::e2e {
namespace {

using Steady = std::chrono::steady_clock;
constexpr std::string_view startPrompt = "Press 'S' to";

double secondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// The rows of the terminal that are not blank, for a failure's message.
std::string shownRows(const PtySession& game) {
  std::string rows;
  for (int row = 1; row <= game.rows(); ++row) {
    std::string text = game.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) rows += std::to_string(row) + ": " + text + "\n";
  }
  return rows;
}

// One line naming the program in the terminal's first row, nothing below it.
bool refusedWithOneLine(const PtySession& game) {
  return game.rowText(1).starts_with("novacaduceus: ") && game.rowText(2) == std::string(80, ' ');
}

// ---- A terminal that stopped reading

// The system call the game is in, by its number, as /proc tells; -1 when it cannot be read.
long systemCallOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  file >> number;
  return file ? number : -1;
}

// Terminating signals end a game blocked in a write to the terminal; a game being recorded
// leaves its whole recording, which replays to that end.
TEST(StalledTerminal, TerminatingSignalsEndAGameBlockedInAWrite) {
  struct Case {
    const char* what;
    int deliveries;
    double within;  // seconds: the watchdog's one, or at once
  };
  const std::string recording = (std::filesystem::temp_directory_path() /
                                 ("nova-stalled-" + std::to_string(getpid()) + ".nvr")).string();
  for (const Case c : {Case{"one SIGTERM: the watchdog", 1, 5.0}, Case{"a second SIGTERM", 2, 1.0}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(recording);
    PtySession game({.args = {"--record", recording}});
    ASSERT_TRUE(game.waitForTextAt(19, startPrompt));
    // Nobody reads the terminal any more, and every resize makes the game draw all of its
    // window again: soon the terminal's buffers are full and the game's write waits for room.
    for (int i = 0; i < 40 && systemCallOf(game.pid()) != SYS_write; ++i) {
      game.resizeUnread(i % 2 == 0 ? 60 : 25, i % 2 == 0 ? 200 : 80);
      std::this_thread::sleep_for(50ms);
    }
    const auto stalled = Steady::now();
    while (systemCallOf(game.pid()) != SYS_write && secondsSince(stalled) < 5) std::this_thread::sleep_for(10ms);
    if (systemCallOf(game.pid()) == -1) GTEST_SKIP() << "/proc/PID/syscall cannot be read here";
    ASSERT_EQ(systemCallOf(game.pid()), SYS_write) << "the game is not blocked writing";
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(systemCallOf(game.pid()), SYS_write) << "the game is not blocked writing";

    const auto signalled = Steady::now();
    for (int i = 0; i < c.deliveries; ++i) {
      if (i > 0) std::this_thread::sleep_for(100ms);
      game.signal(SIGTERM);
    }
    const auto status = game.waitForExitUnread(10s);
    const double took = secondsSince(signalled);
    ASSERT_TRUE(status.has_value()) << "still running " << took << " s after SIGTERM";
    EXPECT_EQ(*status, 128 + SIGTERM);
    EXPECT_TRUE(game.killedBySignal());
    EXPECT_LT(took, c.within);
    EXPECT_TRUE(game.modesRestored());
    std::cout << "[ measured ] " << c.what << ": ended " << took << " s after the first SIGTERM\n";
    const PlainRun check = runPlain(Stream::Null, Stream::Pipe, {}, 30s, {"--replay", recording, "--check"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("\nend: the game ended with status 143 after step "), std::string::npos) << check.out;
  }
  std::filesystem::remove(recording);
}

// ---- Crafted terminal descriptions

// A TERMINFO folder of the test's own with descriptions built on xterm-256color by tic -x.
class CraftedTerminfo : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/nova-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    const std::string source = folder_ + "/crafted.src";
    std::ofstream(source) << "nova-bad-ss|cursor style that asks for a string,\n"
                             "\tSs=\\E[%p1%s q, use=xterm-256color,\n"
                             "nova-huge|colours and pairs beyond any terminal's,\n"
                             "\tcolors#0x7fffffff, pairs#0x7fffffff, use=xterm-256color,\n";
    const std::string command = "tic -x -o '" + folder_ + "' '" + source + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "tic cannot compile the descriptions here";
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  PtyOptions on(const std::string& term) const { return {.term = term, .env = {"TERMINFO=" + folder_}}; }

  std::string folder_;
};

TEST_F(CraftedTerminfo, CursorStyleAskingForAStringIsNotUsed) {
  PtySession game(on("nova-bad-ss"));
  ASSERT_TRUE(reachFirstEntry(game)) << shownRows(game);
  game.send("5");
  game.send(key::left);
  game.send(key::insert);
  game.send("7");
  ASSERT_TRUE(game.waitForCells({{10, 22, "? 75 ", 15, 0}})) << shownRows(game);
  EXPECT_TRUE(game.running()) << "ended with " << game.waitForExit(0ms).value_or(-1);
  EXPECT_TRUE(game.cursor().visible);
  EXPECT_EQ(game.cursorShape(), 1) << "no cursor style was sent: the terminal's own stays";
  game.send(key::ctrlC);
  ASSERT_TRUE(game.waitForText("Hit any key to return to system")) << shownRows(game);
  game.pump(500ms);
  game.send("x");
  EXPECT_EQ(game.waitForExit(), 1);
  EXPECT_TRUE(game.modesRestored());
}

TEST_F(CraftedTerminfo, HugeColoursAndPairsStartAtOnceAndSignalsStillEndTheGame) {
  const auto start = Steady::now();
  PtySession game(on("nova-huge"));
  ASSERT_TRUE(game.waitForTextAt(19, startPrompt, 5s)) << shownRows(game);
  std::cout << "[ measured ] the title shown " << secondsSince(start) << " s after the start\n";
  game.send("s");
  ASSERT_TRUE(game.waitForText("Instructions (Y/N) ?")) << shownRows(game);
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitForExit(2s), 128 + SIGTERM);
  EXPECT_TRUE(game.modesRestored());
}

// ---- Limits

// Run to the title and quit, or refused: one line and status 2; never killed by a signal.
std::string startsOrRefuses(PtyOptions options) {
  PtySession game(std::move(options));
  game.waitUntil([&] { return game.screenText().find(startPrompt) != std::string::npos; }, 5s);
  if (game.running()) {
    if (game.screenText().find(startPrompt) == std::string::npos) return "neither started nor refused";
    game.send(key::esc);
    if (!game.waitForText("Really Quit? (Y/N)")) return "no quit question:\n" + shownRows(game);
    game.send("y");
  }
  const auto status = game.waitForExit();
  if (!status) return "still running";
  if (*status == 0) return "";
  // 127: the dynamic loader could not map the program's libraries, before it ran at all.
  if (*status == 127) return "";
  if (*status == 2 && refusedWithOneLine(game) && game.modesRestored()) return "";
  return "ended with status " + std::to_string(*status) + "\n" + shownRows(game);
}

TEST(Limits, TooFewDescriptorsStartsOrRefusesWithOneLine) {
  for (int files = 4; files <= 9; ++files) {
    EXPECT_EQ(startsOrRefuses({.openFiles = files}), "") << "ulimit -n " << files;
  }
  // The limit that once aborted the game without a word.
  PtySession game({.openFiles = 6});
  ASSERT_EQ(game.waitForExit(), 2) << shownRows(game);
  EXPECT_TRUE(refusedWithOneLine(game)) << shownRows(game);
  EXPECT_NE(game.rowText(1).find("cannot start the terminal"), std::string::npos) << game.rowText(1);
}

// The smallest address space, in steps of 32 kB, in which the program loads and answers
// --version: where that lies depends on the build.
long smallestAddressSpaceThatLoads() {
  for (long kb = 2048; kb <= 16384; kb += 32) {
    PtySession game({.args = {"--version"}, .addressSpaceKb = kb});
    if (game.waitForExit() == 0) return kb;
  }
  return 0;
}

TEST(Limits, TooLittleMemoryStartsOrRefusesWithOneLine) {
  const long loads = smallestAddressSpaceThatLoads();
  ASSERT_GT(loads, 0);
  // Just above it, the terminal library itself crashes on a failed allocation in setupterm,
  // before the game can say anything (up to 64 kB more with the hardened build); from 128 kB
  // more on, the game starts or says why not.
  for (long kb = loads + 128; kb <= loads + 800; kb += 32) {
    EXPECT_EQ(startsOrRefuses({.addressSpaceKb = kb}), "") << "ulimit -v " << kb << " (loads from " << loads << ")";
  }
}

// ---- Standard streams

TEST(StandardStreams, OneWayTerminalsAreRefusedWithOneLine) {
  using Use = PtyOptions::Use;
  struct Case {
    const char* what;
    std::array<Use, 3> standard;
    const char* named;
  };
  const std::vector<Case> cases = {
      {"1<$(tty)", {Use::Terminal, Use::ReadOnly, Use::Terminal}, "standard output"},
      {"0>$(tty)", {Use::WriteOnly, Use::Terminal, Use::Terminal}, "standard input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession game({.standard = c.standard});
    ASSERT_EQ(game.waitForExit(), 2) << shownRows(game);
    EXPECT_TRUE(refusedWithOneLine(game)) << shownRows(game);
    EXPECT_NE(game.rowText(1).find(c.named), std::string::npos) << game.rowText(1);
    EXPECT_TRUE(game.modesRestored()) << "the terminal was never taken over";
  }
}

}  // namespace
}  // namespace nova::e2e
