// The replay's controls in the real binary: a golden recording replayed in the pseudo-terminal,
// paused at its start and sought with the arrows, shows at each instant the screen its
// asciicast holds at that instant; `.` steps to the cast's next screen; + and - change the
// speed; the status line stands below the screen when the window has a row for it; a stopped
// process resumes the replay where it was.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pty_harness.h"

namespace nova::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path golden = fs::path(NOVA_GOLDEN_RECORDINGS) / "destroyed.nvr";

// One event of an asciicast: its time in microseconds and its text.
struct CastEvent {
  long long micros;
  std::string text;
};

// The events of the cast --cast writes of `recording` (every line after the header).
std::vector<CastEvent> castOf(const fs::path& recording) {
  const fs::path out = fs::temp_directory_path() / ("nova-controls-" + std::to_string(getpid()) + ".cast");
  fs::remove(out);
  const PlainRun run = runPlain(Stream::Null, Stream::Pipe, {}, 60s, {"--replay", recording.string(), "--cast", out.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  std::ifstream in(out, std::ios::binary);
  std::string line;
  std::getline(in, line);  // the header
  std::vector<CastEvent> events;
  while (std::getline(in, line)) {
    std::size_t at = 1;
    const double seconds = std::stod(line.substr(at), &at);
    std::string text;
    for (at = line.find(", \"o\", \"") + 8; at < line.size() - 2; ++at) {
      if (line[at] != '\\') {
        text += line[at];
      } else if (line[++at] == 'u') {
        text += static_cast<char>(std::stoi(line.substr(at + 1, 4), nullptr, 16));
        at += 4;
      } else {
        text += line[at];
      }
    }
    events.push_back({std::llround(seconds * 1e6), text});
  }
  fs::remove(out);
  return events;
}

// The 25 rows the cast shows once every event up to `micros` has been drawn.
std::vector<std::string> castScreenAt(const std::vector<CastEvent>& events, long long micros) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (const CastEvent& event : events) {
    if (event.micros > micros) break;
    vterm_input_write(vt, event.text.data(), event.text.size());
  }
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) {
    std::string text;
    for (int col = 0; col < 80; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
      appendUtf8(text, cell.chars[0] == 0 ? U' ' : cell.chars[0]);
    }
    rows.push_back(text);
  }
  vterm_free(vt);
  return rows;
}

std::vector<std::string> gameRows(const PtySession& replay) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(replay.rowText(row));
  return rows;
}

std::string differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::string out;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) out += "row " + std::to_string(i + 1) + ":\n  " + a[i] + "\n  " + b[i] + "\n";
  }
  return out;
}

// The position the status line on row 26 tells, in tenths of a second; -1 when it tells none.
int positionShown(const PtySession& replay) {
  int minutes = 0, seconds = 0, tenths = 0;
  if (std::sscanf(replay.rowText(26).c_str(), " %d:%d.%d /", &minutes, &seconds, &tenths) != 3) return -1;
  return (minutes * 60 + seconds) * 10 + tenths;
}

bool statusSays(PtySession& replay, const std::string& text) { return replay.waitForTextAt(26, text, 5s); }

std::string clockText(int tenths) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

// A replay in an 80x26 window, paused at its very start: Space, then a seek back to 0:00.0.
struct PausedAtStart {
  PausedAtStart() : replay({.rows = 26, .args = {"--replay", golden.string()}}) {
    EXPECT_TRUE(replay.waitForTextAt(26, "0:0"));
    replay.send(" ");
    replay.send(key::left);
    EXPECT_TRUE(statusSays(replay, " 0:00.0 / ")) << replay.screenText();
    EXPECT_TRUE(statusSays(replay, "paused"));
  }
  PtySession replay;
};

TEST(ReplayControls, EachSeekShowsTheScreenTheCastHoldsAtThatInstant) {
  const std::vector<CastEvent> events = castOf(golden);
  ASSERT_GT(events.back().micros, 20'000'000);
  PausedAtStart paused;
  PtySession& replay = paused.replay;
  EXPECT_EQ(differences(gameRows(replay), castScreenAt(events, 0)), "");
  // Ahead 5 s at a time through the mission's entries, the voyage and the destruction to its
  // last screen, back three times (each runs the game again from its start), and ahead again.
  const std::vector<std::pair<std::string_view, int>> seeks = {
      {key::right, 50}, {key::right, 100}, {key::right, 150}, {key::right, 200},
      {key::left, 150}, {key::left, 100},  {key::left, 50},   {key::right, 100}};
  for (const auto& [arrow, tenths] : seeks) {
    SCOPED_TRACE(tenths);
    replay.send(arrow);
    ASSERT_TRUE(statusSays(replay, " " + clockText(tenths) + " / ")) << replay.rowText(26);
    const auto expected = castScreenAt(events, tenths * 100000LL);
    EXPECT_TRUE(replay.waitUntil([&] { return gameRows(replay) == expected; }, 3s))
        << differences(gameRows(replay), expected);
    EXPECT_TRUE(statusSays(replay, "paused")) << "a seek keeps the pause";
  }
  replay.send("q");
  EXPECT_EQ(replay.waitForExit(3s), 0);
  EXPECT_TRUE(replay.modesRestored());
}

TEST(ReplayControls, DotStepsToTheCastsNextScreen) {
  const std::vector<CastEvent> events = castOf(golden);
  PausedAtStart paused;
  PtySession& replay = paused.replay;
  // Into the voyage, then through the destruction, whose frames follow one another closely.
  for (int i = 0; i < 2; ++i) replay.send(key::right);
  ASSERT_TRUE(statusSays(replay, " 0:10.0 / "));
  long long at = 10'000'000;
  std::vector<std::string> shown = castScreenAt(events, at);
  ASSERT_TRUE(replay.waitUntil([&] { return gameRows(replay) == shown; }, 3s));
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    // The cast's next instant whose screen differs from the one shown.
    std::vector<std::string> next = shown;
    for (const CastEvent& event : events) {
      if (event.micros <= at) continue;
      next = castScreenAt(events, event.micros);
      at = event.micros;
      if (next != shown) break;
    }
    ASSERT_NE(next, shown) << "the cast has a next screen";
    replay.send(".");
    EXPECT_TRUE(replay.waitUntil([&] { return gameRows(replay) == next; }, 3s)) << differences(gameRows(replay), next);
    EXPECT_EQ(positionShown(replay), static_cast<int>(at / 100000));
    EXPECT_TRUE(statusSays(replay, "paused"));
    shown = next;
  }
}

TEST(ReplayControls, PlusAndMinusChangeTheSpeedAndSpaceGoesOn) {
  PausedAtStart paused;
  PtySession& replay = paused.replay;
  for (int i = 0; i < 3; ++i) replay.send("+");
  ASSERT_TRUE(statusSays(replay, "  8x  paused"));
  replay.send(" ");
  ASSERT_TRUE(statusSays(replay, "  8x "));
  replay.pump(1500ms);
  replay.send(" ");
  ASSERT_TRUE(statusSays(replay, "paused"));
  EXPECT_GE(positionShown(replay), 80) << "eight seconds of the replay in a second and a half: " << replay.rowText(26);
  for (int i = 0; i < 5; ++i) replay.send("-");
  EXPECT_TRUE(statusSays(replay, "  0.25x  paused"));
  for (int i = 0; i < 9; ++i) replay.send("+");
  EXPECT_TRUE(statusSays(replay, "  16x  paused")) << "16x at most";
  replay.send(key::esc);
  EXPECT_EQ(replay.waitForExit(3s), 0);
}

TEST(ReplayControls, TheStatusLineTakesOnlyARowToSpare) {
  for (const int rows : {24, 25}) {
    SCOPED_TRACE(rows);
    PtySession replay({.rows = rows, .args = {"--replay", golden.string()}});
    ASSERT_TRUE(replay.waitForText("Press 'S'"));
    replay.pump(500ms);
    EXPECT_EQ(replay.screenText().find(" / "), std::string::npos) << "nothing over the game's screen";
    replay.send("q");
    EXPECT_EQ(replay.waitForExit(3s), 0);
  }
  // In a taller window the screen is centred; the status line is the row right below it.
  PtySession tall({.rows = 31, .cols = 90, .args = {"--replay", golden.string()}});
  ASSERT_TRUE(tall.waitForText("Press 'S'"));
  EXPECT_TRUE(tall.waitForTextAt(gameRow(31, 26), " 0:0"));
  EXPECT_EQ(tall.textAt(gameRow(31, 26), gameCol(90, 1), 1), " ");
  EXPECT_NE(tall.textAt(gameRow(31, 26), gameCol(90, 2), 2), "  ");
  tall.send("q");
  EXPECT_EQ(tall.waitForExit(3s), 0);
}

TEST(ReplayControls, AStoppedReplayResumesWhereItWas) {
  PtySession replay({.rows = 26, .args = {"--replay", golden.string()}});
  ASSERT_TRUE(replay.waitForTextAt(26, " 0:02"));
  const int before = positionShown(replay);
  replay.signal(SIGTSTP);
  ASSERT_TRUE(replay.waitUntil([&] { return replay.stopped(); }, 3s));
  std::this_thread::sleep_for(3s);
  replay.signal(SIGCONT);
  replay.pump(500ms);
  ASSERT_TRUE(replay.waitUntil([&] { return positionShown(replay) >= 0; }, 3s));
  EXPECT_LT(positionShown(replay) - before, 15) << "the three seconds stopped are not the replay's: "
                                                << before << " then " << replay.rowText(26);
  replay.send("q");
  EXPECT_EQ(replay.waitForExit(3s), 0);
  EXPECT_TRUE(replay.modesRestored());
}

}  // namespace
}  // namespace nova::e2e
