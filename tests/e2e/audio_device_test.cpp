// The real binary with an audio device that never opens: SDL's disk driver writing to a FIFO
// that nobody reads, so that its opening blocks for good, as a stuck sound server or device
// does. The game plays on meanwhile (silently), and ends at once by its keys or a signal.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_harness.h"

namespace nova::e2e {
namespace {

using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

bool builtWithSdl() {
  FILE* version = popen(NOVA_BINARY " --version", "r");
  if (version == nullptr) return false;
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, version) != nullptr) text += buffer;
  pclose(version);
  return text.find("through SDL2") != std::string::npos;
}

// The audio device: a FIFO of the test's own.
class BlockedAudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!builtWithSdl()) GTEST_SKIP() << "the game has no SDL2 audio here";
    char folder[] = "/tmp/nova-audio-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    ASSERT_EQ(mkfifo((folder_ + "/device").c_str(), 0600), 0);
  }
  void TearDown() override {
    if (folder_.empty()) return;
    unlink((folder_ + "/device").c_str());
    rmdir(folder_.c_str());
  }
  PtyOptions options() const {
    return {.env = {"NOVACADUCEUS_SOUND=on", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + folder_ + "/device"}};
  }

  std::string folder_;
};

// Whether one of the game's threads is in open(2): the audio device's opening, blocked.
// Nothing when /proc does not tell the system calls.
std::optional<bool> anOpeningIsBlocked(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = opendir(tasks.c_str());
  if (folder == nullptr) return std::nullopt;
  bool told = false, found = false;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream file(tasks + "/" + entry->d_name + "/syscall");
    long number = -1;
    if (!(file >> number)) continue;
    told = true;
    found = found || number == SYS_openat || number == SYS_open;
  }
  closedir(folder);
  if (!told) return std::nullopt;
  return found;
}

// Waits up to a few seconds for the opening to be blocked; nothing when /proc does not tell.
std::optional<bool> openingBlocks(PtySession& game) {
  std::optional<bool> blocked;
  game.waitUntil([&] { return (blocked = anOpeningIsBlocked(game.pid())).value_or(true); }, 5s);
  return blocked;
}

constexpr const char* noSystemCalls = "/proc does not tell the game's system calls here";
constexpr const char* notBlocked = "the device's opening does not block: the test would show nothing";

TEST_F(BlockedAudioDevice, KeysAnswerAtOnceAndSigtermEndsTheGame) {
  PtySession game(options());
  ASSERT_TRUE(game.waitForTextAt(19, "Press 'S' to"));
  auto start = Steady::now();
  game.send("s");
  ASSERT_TRUE(game.waitForText("Instructions (Y/N) ?", 2s)) << game.screenText();
  const double menu = secondsSince(start);
  const auto blocked = openingBlocks(game);
  if (!blocked) GTEST_SKIP() << noSystemCalls;
  ASSERT_TRUE(*blocked) << notBlocked;

  start = Steady::now();
  game.send("n");  // clicks: silently, as the device is not open
  ASSERT_TRUE(game.waitForText("To Engines ?", 2s)) << game.screenText();
  const double mission = secondsSince(start);

  start = Steady::now();
  game.signal(SIGTERM);
  const auto status = game.waitForExit(5s);
  const double ended = secondsSince(start);
  ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
  EXPECT_EQ(*status, 128 + SIGTERM);
  EXPECT_LT(ended, 1.0);
  EXPECT_TRUE(game.modesRestored());
  EXPECT_TRUE(game.cursor().visible);
  std::cout << "[ measured ] S to the menu " << menu << " s, N to the first entry " << mission
            << " s, SIGTERM to the end " << ended << " s\n";
}

TEST_F(BlockedAudioDevice, QuitFromTheTitleEndsAtOnce) {
  PtySession game(options());
  ASSERT_TRUE(game.waitForTextAt(19, "Press 'S' to"));
  game.send(key::esc);  // the first key: the opening starts
  ASSERT_TRUE(game.waitForText("Really Quit? (Y/N)", 2s)) << game.screenText();
  const auto blocked = openingBlocks(game);
  if (!blocked) GTEST_SKIP() << noSystemCalls;
  ASSERT_TRUE(*blocked) << notBlocked;
  const auto start = Steady::now();
  game.send("y");
  const auto status = game.waitForExit(5s);
  const double ended = secondsSince(start);
  ASSERT_TRUE(status.has_value()) << "still running after Y";
  EXPECT_EQ(*status, 0);
  EXPECT_LT(ended, 1.0);
  EXPECT_TRUE(game.modesRestored());
  EXPECT_TRUE(game.cursor().visible);
  std::cout << "[ measured ] Y to the end " << ended << " s\n";
}

// The process's processor time so far, in clock ticks.
long ticksOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return user + system;
}

// With standard error closed, no descriptor of the game's may take its number: the opening
// sends standard error to /dev/null while it runs, which would replace that descriptor.
TEST_F(BlockedAudioDevice, ClosedStandardErrorLeavesTheGameAsleepWhileTheDeviceOpens) {
  PtyOptions closed = options();
  closed.standard = {PtyOptions::Use::Terminal, PtyOptions::Use::Terminal, PtyOptions::Use::Closed};
  PtySession game(closed);
  ASSERT_TRUE(game.waitForTextAt(19, "Press 'S' to"));
  game.send("s");
  ASSERT_TRUE(game.waitForText("Instructions (Y/N) ?", 2s)) << game.screenText();
  const auto blocked = openingBlocks(game);
  if (!blocked) GTEST_SKIP() << noSystemCalls;
  ASSERT_TRUE(*blocked) << notBlocked;
  const long before = ticksOf(game.pid());
  game.pump(1s);
  const long used = ticksOf(game.pid()) - before;
  const long perSecond = sysconf(_SC_CLK_TCK);
  EXPECT_LT(used, perSecond / 5) << "the game spins: " << used << " of " << perSecond << " ticks in a second";
  std::cout << "[ measured ] " << used << " of " << perSecond << " ticks of processor time in 1 s at the menu\n";
  game.send(key::esc);
  ASSERT_TRUE(game.waitForText("Thanks for playing,")) << game.screenText();
  game.send("q");
  EXPECT_EQ(game.waitForExit(2s), 0);
}

// With the audio device open, after a key click, the game waits for a key without waking: the
// device's audio thread sleeps with it, on SDL's own drivers.
TEST(OpenAudioDevice, AKeyWaitAfterAClickWakesNothing) {
  if (!builtWithSdl()) GTEST_SKIP() << "the game has no SDL2 audio here";
  const std::string diskFile = "/tmp/nova-audio-" + std::to_string(getpid()) + ".raw";
  for (const char* driver : {"dummy", "disk"}) {
    PtySession game({.env = {"NOVACADUCEUS_SOUND=on", std::string("SDL_AUDIODRIVER=") + driver,
                             "SDL_DISKAUDIOFILE=" + diskFile}});
    ASSERT_TRUE(game.waitForTextAt(19, "Press 'S' to")) << driver;
    game.send("s");  // the first key: the device opens meanwhile
    ASSERT_TRUE(game.waitForText("Instructions (Y/N) ?")) << driver;
    ASSERT_TRUE(game.waitUntil([&] { return threadsOf(game.pid()) >= 2; }, 3s))
        << driver << ": the device never opened";
    game.send("y");  // clicks
    ASSERT_TRUE(game.waitForText("Press any key to play")) << driver;
    game.pump(500ms);
    const long long before = wakeUpsOf(game.pid());
    game.pump(2s);
    const long long after = wakeUpsOf(game.pid());
    ASSERT_GE(before, 0);
    EXPECT_EQ(after - before, 0) << driver << ": wake-ups in 2 s at a key wait";
    EXPECT_GE(threadsOf(game.pid()), 2) << driver << ": the device is still open";
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitForExit(5s), 128 + SIGTERM) << driver;
  }
  std::remove(diskFile.c_str());
}

}  // namespace
}  // namespace nova::e2e
