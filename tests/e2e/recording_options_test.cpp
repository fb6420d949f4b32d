// What the recording's options tell and take besides the replay itself: --info names what a
// recording holds, and refuses a damaged one as --replay does; --idle-limit shortens every wait
// longer than it and leaves the screens as they are; `-` reads a recording from standard input
// and writes a cast to standard output, and a replay from standard input in a terminal takes
// its keys from the terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace nova::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path goldens = NOVA_GOLDEN_RECORDINGS;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("nova-options-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir / name;
}

struct ShellRun {
  int status = -1;
  std::string out, err;
};

// The game run by the shell with `arguments` (redirections allowed) in `dir`, without a terminal.
ShellRun shell(const std::string& arguments, const fs::path& dir = fs::temp_directory_path()) {
  const fs::path err = scratch("stderr");
  const std::string command =
      "cd '" + dir.string() + "' && " NOVA_BINARY " " + arguments + " 2>'" + err.string() + "'";
  FILE* pipe = popen(("bash -c \"" + command + "\"").c_str(), "r");
  ShellRun run;
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, got);
  run.status = WEXITSTATUS(pclose(pipe));
  run.err = readFile(err);
  return run;
}

// The value of the line "name: value" in `text`.
std::string field(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name + ": ");
  if (at == std::string::npos) return "<none>";
  const std::size_t from = at + name.size() + 2;
  return text.substr(from, text.find('\n', from) - from);
}

// The time of a cast's last event, as it is written.
std::string lastEventTime(const std::string& cast) {
  const std::size_t last = cast.rfind("\n[", cast.size() - 2);
  return cast.substr(last + 2, cast.find(',', last) - last - 2);
}

TEST(RecordingOptions, InfoTellsEachFieldOnALineOfItsOwn) {
  for (const char* name : {"destroyed", "quit", "drifting-rescued"}) {
    SCOPED_TRACE(name);
    const std::string path = (goldens / (std::string(name) + ".nvr")).string();
    const ShellRun info = shell("--info '" + path + "'");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.err, "");
    const ShellRun check = shell("--replay '" + path + "' --check");
    const ShellRun cast = shell("--replay '" + path + "' --cast -");
    std::istringstream lines(info.out);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(names, (std::vector<std::string>{"format", "game", "window", "recorded", "time", "steps", "end"}));
    EXPECT_EQ(field(info.out, "format"), "1");
    EXPECT_EQ(field(info.out, "game"), "1.2");
    EXPECT_EQ(field(info.out, "window"), "80x25");
    EXPECT_EQ(field(info.out, "recorded").size(), std::string("2026-12-25 01:43:36 UTC").size()) << info.out;
    // How long the replay lasts: where its cast ends.
    const std::string seconds = lastEventTime(cast.out);
    EXPECT_NE(field(info.out, "time").find("(" + seconds.substr(0, seconds.size() - 3) + " s)"), std::string::npos)
        << info.out << seconds;
    // The end as --check tells it, which names the last step.
    EXPECT_EQ(field(check.out, "end"),
              field(info.out, "end") + " after step " + field(info.out, "steps"));
  }
}

TEST(RecordingOptions, InfoOfARecordingCutAnywhereTellsWhatReplayTells) {
  const std::string whole = readFile(goldens / "destroyed.nvr");
  const fs::path cut = scratch("cut.nvr");
  int cutShort = 0, damaged = 0;
  for (const std::size_t length : {std::size_t{20}, std::size_t{95}, std::size_t{120}, std::size_t{150},
                                   std::size_t{200}, std::size_t{260}, whole.size() - 1}) {
    SCOPED_TRACE(length);
    std::ofstream(cut, std::ios::binary) << whole.substr(0, length);
    const ShellRun info = shell("--info '" + cut.string() + "'");
    const ShellRun check = shell("--replay '" + cut.string() + "' --check");
    if (info.status == 2) {
      ++damaged;
      EXPECT_EQ(check.status, 2);
      EXPECT_EQ(info.err, check.err) << "the same one line";
      EXPECT_EQ(info.out, "");
    } else {
      ++cutShort;
      ASSERT_EQ(info.status, 0) << info.err;
      const std::string steps = field(info.out, "steps");
      EXPECT_EQ(field(info.out, "end"), "cut short after step " + steps);
      EXPECT_EQ(field(check.out, "end"), "the recording stops after step " + steps + ", before the game's end");
    }
  }
  EXPECT_GT(cutShort, 0);
  EXPECT_GT(damaged, 0);
}

TEST(RecordingOptions, InfoTakesNoOtherOption) {
  const std::string path = (goldens / "quit.nvr").string();
  for (const std::string& more : std::vector<std::string>{"--check", "--replay '" + path + "'", "--idle-limit 2"}) {
    const ShellRun run = shell("--info '" + path + "' " + more);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "novacaduceus: --info with other options; try 'novacaduceus --help'\n");
  }
}

// A recording with a long wait in it: the farewell screen left standing four seconds.
class Idle : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    path_ = new fs::path(scratch("idle.nvr"));
    PtySession game({.args = {"--record", path_->string()}});
    ASSERT_TRUE(game.waitForText("Press 'S'"));
    game.send("s");
    ASSERT_TRUE(game.waitForText("Instructions (Y/N) ?"));
    game.send(key::esc);
    ASSERT_TRUE(game.waitForText("Bye Bye!"));
    game.pump(4s);
    game.send("x");
    ASSERT_EQ(game.waitForExit(), 0);
  }
  static void TearDownTestSuite() { delete path_; }
  static fs::path* path_;
};
fs::path* Idle::path_ = nullptr;

std::vector<std::pair<double, std::string>> events(const std::string& cast) {
  std::vector<std::pair<double, std::string>> out;
  std::istringstream lines(cast);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) out.emplace_back(std::stod(line.substr(1)), line.substr(line.find(',')));
  return out;
}

TEST_F(Idle, TheIdleLimitShortensTheLongWaitsAndKeepsTheScreens) {
  const ShellRun full = shell("--replay '" + path_->string() + "' --cast -");
  const ShellRun limited = shell("--replay '" + path_->string() + "' --cast - --idle-limit 0.5");
  ASSERT_EQ(limited.status, 0) << limited.err;
  EXPECT_NE(limited.out.substr(0, limited.out.find('\n')).find(", \"idle_time_limit\": 0.5}"), std::string::npos)
      << limited.out.substr(0, 200);
  EXPECT_EQ(full.out.substr(0, full.out.find('\n')).find("idle_time_limit"), std::string::npos);
  const auto before = events(full.out), after = events(limited.out);
  ASSERT_EQ(before.size(), after.size());
  double longest = 0, longestBefore = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].second, before[i].second) << "the same screens in the same order";
    if (i > 0) longest = std::max(longest, after[i].first - after[i - 1].first);
    if (i > 0) longestBefore = std::max(longestBefore, before[i].first - before[i - 1].first);
  }
  EXPECT_GT(longestBefore, 3.9);
  EXPECT_LE(longest, 0.5 + 1e-6);
  EXPECT_LT(after.back().first, before.back().first - 3);
  // --check tells the same screens either way.
  EXPECT_EQ(shell("--replay '" + path_->string() + "' --check --idle-limit 0.5").out,
            shell("--replay '" + path_->string() + "' --check").out);
  for (const char* wrong : {"0", "-1", "x", "1e7"}) {
    const ShellRun refused = shell("--replay '" + path_->string() + "' --check --idle-limit " + wrong);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "novacaduceus: --idle-limit takes a number of seconds from 0.01 to 1e+06, not '" +
                               std::string(wrong) + "'\n");
  }
}

TEST_F(Idle, AReplayInTheTerminalPassesTheLongWaitInTheLimit) {
  PtySession replay({.rows = 26, .args = {"--replay", path_->string(), "--idle-limit", "0.5"}});
  ASSERT_TRUE(replay.waitForText("Bye Bye!"));
  const std::string length = replay.rowText(26).substr(replay.rowText(26).find(" / ") + 3, 6);
  EXPECT_LT(std::stod(length.substr(2)), 2.5) << replay.rowText(26);
  EXPECT_EQ(replay.waitForExit(2s), 0) << "the four seconds pass in half a second";
}

TEST(RecordingOptions, DashReadsStandardInputAndWritesStandardOutput) {
  const std::string path = (goldens / "destroyed.nvr").string();
  const ShellRun fromFile = shell("--replay '" + path + "' --check");
  const ShellRun fromInput = shell("--replay - --check < '" + path + "'");
  EXPECT_EQ(fromInput.status, 0) << fromInput.err;
  EXPECT_EQ(fromInput.out, fromFile.out);
  EXPECT_EQ(shell("--replay - --check < <(cat '" + path + "')").out, fromFile.out) << "from a pipe";

  // The cast on standard output is the one --cast writes to a file, and nothing more; no file
  // named "-" is made.
  const fs::path dir = scratch("dash");
  fs::create_directories(dir);
  const fs::path file = dir / "game.cast";
  ASSERT_EQ(shell("--replay '" + path + "' --cast '" + file.string() + "'", dir).status, 0);
  const ShellRun cast = shell("--replay - --cast - < '" + path + "'", dir);
  EXPECT_EQ(cast.status, 0) << cast.err;
  EXPECT_EQ(cast.out, readFile(file));
  EXPECT_FALSE(fs::exists(dir / "-"));
  const ShellRun info = shell("--info - < '" + path + "'");
  EXPECT_EQ(info.out, shell("--info '" + path + "'").out);

  // A damaged recording on standard input is named so.
  const ShellRun damaged = shell("--replay - --check < /dev/null");
  EXPECT_EQ(damaged.status, 2);
  EXPECT_EQ(damaged.err, "novacaduceus: standard input: empty: not a recording\n");
}

TEST(RecordingOptions, DashFromATerminalIsRefusedAndAfterAPipeTheKeysComeFromTheTerminal) {
  PtySession typed({.args = {"--replay", "-", "--check"}});
  EXPECT_EQ(typed.waitForExit(3s), 2);
  EXPECT_NE(typed.screenText().find("novacaduceus: standard input: is a terminal"), std::string::npos)
      << typed.screenText();

  // The recording from a file on standard input, the keys from the terminal: q ends the replay
  // long before the recording's end.
  PtySession replay({.rows = 26, .args = {"--replay", "-"}, .inputFile = (goldens / "destroyed.nvr").string()});
  ASSERT_TRUE(replay.waitForText("0:21.3")) << replay.screenText();
  replay.send(" ");
  EXPECT_TRUE(replay.waitForTextAt(26, "paused"));
  replay.send("q");
  EXPECT_EQ(replay.waitForExit(3s), 0);
  EXPECT_TRUE(replay.modesRestored());
}

}  // namespace
}  // namespace nova::e2e
