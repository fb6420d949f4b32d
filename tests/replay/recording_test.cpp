// Recording at the doors and replaying: a whole game recorded on the headless console replays
// to the same screens; a recording cut anywhere is read up to the cut; malformed ones are told
// in one line; a replay that the game leaves is stopped at the first step that differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova::replay {
namespace {

std::string screenText(const Screen& screen) {
  std::string text;
  for (const std::string& row : test::screenRows(screen)) text += row + '\n';
  return text;
}

using test::entry;
using namespace std::string_literals;

// The whole game on the headless console, its clock and its terminal recorded into `output`.
struct RecordedFlow {
  RecordedFlow(test::Headless& h, RecordingOutput output)
      : recorder(Header{}, std::move(output), h.clock),
        clock(h.clock, recorder),
        terminal(h.terminal, recorder),
        console(terminal, clock, h.speaker),
        flow(console) {}
  Recorder recorder;
  RecordingClock clock;
  RecordingTerminal terminal;
  Console console;
  ScreenFlow flow;
};

struct Recorded {
  std::string bytes;
  int status = -1;
  std::uint64_t screens = 0;
  std::string digest;
  Screen last;
};

// One game on the headless console through the recording doors: the title, a mission with the
// given entries, the end-of-mission prompt answered with Esc, the farewell. The screens are
// digested as they reach the terminal.
Recorded recordGame(const std::vector<std::string>& entries, std::int64_t startOfDay = 12LL * 3600 * 1000000) {
  test::Headless h(startOfDay);
  Recorded out;
  // The headless terminal's waits move the virtual clock: the digest passes them on to it.
  ScreenDigest digest(h.terminal);
  Header header;
  header.game = "test";
  Recorder recorder(
      header,
      [&out](std::string_view bytes) {
        out.bytes += bytes;
        return true;
      },
      h.clock);
  RecordingClock clock(h.clock, recorder);
  RecordingTerminal recorded(digest, recorder);
  Console console(recorded, clock, h.speaker);
  ScreenFlow flow(console);
  h.terminal.typeWhenShown("Press 'S' to", {"s"});
  h.terminal.typeWhenShown("Instructions (Y/N) ?", {"n"});
  const char* prompts[] = {"To Engines ?", "To Life Support ?", "To Sheilds ?", "boosters?", "sheild?"};
  for (std::size_t i = 0; i < entries.size(); ++i) h.terminal.typeWhenShown(prompts[i], entry(entries[i]));
  h.terminal.typeWhenShown("Press any key for another game", {"\x1b"});
  h.terminal.typeWhenShown("Bye Bye!", {"q"});
  out.status = h.runToExit([&] { flow.run(); });
  recorder.finish(out.status);
  out.screens = digest.screens();
  out.digest = digest.digest();
  out.last = digest.last();
  return out;
}

struct Replayed {
  int status = -1;
  std::optional<ReplayStop> stop;
  std::uint64_t screens = 0;
  std::string digest;
  Screen last;
};

Replayed replay(std::string_view bytes) {
  Replayed out;
  Player player(bytes);
  ScreenDigest digest;
  ReplayTerminal terminal(player, digest);
  ReplayClock clock(player);
  test::RecordingSpeaker speaker;
  Console console(terminal, clock, speaker);
  ScreenFlow flow(console);
  try {
    try {
      flow.run();
    } catch (const ProgramExit& exit) {
      out.status = exit.status;
      player.finish(exit.status);
    }
  } catch (const ReplayStop& stop) {
    out.stop = stop;
  }
  out.screens = digest.screens();
  out.digest = digest.digest();
  out.last = digest.last();
  return out;
}

std::string header() { return "novacaduceus-recording 1\ngame test\nwindow 80x25\nclock 1000\n\n"; }

TEST(Recording, AWholeMissionReplaysScreenForScreen) {
  // A landing, so that every stage, its waits and its tones are in the recording.
  const Recorded game = recordGame({"200", "50", "150", "96", "97"});
  ASSERT_EQ(game.status, 0);
  EXPECT_EQ(validate(game.bytes), "");
  EXPECT_LT(game.bytes.size(), 8000u) << "a whole mission is a few kilobytes";
  EXPECT_GT(game.screens, 15u);

  const Replayed again = replay(game.bytes);
  EXPECT_FALSE(again.stop) << again.stop->message;
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.screens, game.screens);
  EXPECT_EQ(again.digest, game.digest);
}

TEST(Recording, OtherRollsGiveOtherDigests) {
  const Recorded noon = recordGame({"200", "50", "150", "96", "97"});
  const Recorded later = recordGame({"200", "50", "150", "96", "97"}, 15LL * 3600 * 1000000 + 123456);
  EXPECT_NE(noon.digest, later.digest) << "the digest sees what the screens show";
  EXPECT_EQ(replay(later.bytes).digest, later.digest);
}

TEST(Recording, CutAnywhereItIsReadUpToTheCut) {
  // What a signal or a crash leaves: every prefix is either whole steps, which replay up to
  // there, or ends inside a step, which the reader names; it never diverges nor crashes.
  const Recorded game = recordGame({"300", "1", "150"});
  const std::size_t body = header().size();
  ASSERT_GT(game.bytes.size(), body + 100);
  int wholeSteps = 0, truncated = 0;
  for (std::size_t cut = body; cut < game.bytes.size(); cut += 7) {
    const std::string_view prefix(game.bytes.data(), cut);
    const std::string problem = validate(prefix);
    if (!problem.empty()) {
      EXPECT_NE(problem.find("truncated"), std::string::npos) << problem;
      ++truncated;
      continue;
    }
    ++wholeSteps;
    const Replayed again = replay(prefix);
    ASSERT_TRUE(again.stop) << "cut at " << cut;
    EXPECT_EQ(again.stop->why, ReplayStop::Why::RecordingEnds) << again.stop->message;
  }
  EXPECT_GT(wholeSteps, 10);
  EXPECT_GT(truncated, 0);
}

TEST(Recording, MalformedFilesAreToldInOneLine) {
  const struct {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"", "empty: not a recording"},
      {"GIF89a\x01\x02", "not a recording: it begins \"GIF89a\\x01\\x02\", not \"novacaduceus-recording\""},
      {"novacaduceus-recording 3\ngame 9\n", "recorded in format version 3, newer than the versions 1 and 2 this game reads"},
      {"novacaduceus-recording x\n", "not a recording: the format version \"x\" is not a number"},
      // Versions it does not read, however they are written, are told as they are.
      {"novacaduceus-recording 0\n", "recorded in format version 0, which this game does not read: it reads versions 1 and 2"},
      {"novacaduceus-recording -1\n", "recorded in format version -1, which this game does not read: it reads versions 1 and 2"},
      {"novacaduceus-recording 12345678901234567890\n",
       "recorded in format version 12345678901234567890, newer than the versions 1 and 2 this game reads"},
      {"novacaduceus-recording 1\ngame 1.2\nwindow 80x25\n", "truncated or corrupt header"},
      {"novacaduceus-recording 1\ngame 1.2\nwindow 80x25\n\n", "corrupt header: it has no \"clock\" line"},
      {"novacaduceus-recording 1\ngame 1\nwindow wide\nclock 0\n\n", "corrupt header: the window \"wide\""},
      // The one-byte waits of 127 ms and more came with version 2.
      {header() + "\xc6", "step 1: corrupt: no step begins with the byte 0xc6"},
      {header() + "\x40\x40\xc0", "step 3: truncated: the file ends inside a clock reading"},
      {header() + "\xc0\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01",
       "step 1: corrupt: a clock reading is longer than any number a recording holds"},
      {header() + "\xc0\x80\x80\x80\x10"s, "step 1: corrupt: a clock reading outside the day"},
      {header() + "\xc2\x00\x01\x05"s + "abcde", "step 1: corrupt: a key of 5 bytes"},
      {header() + "\xc2\x00\x01\x02" "a"s, "step 1: truncated: the file ends inside a key"},
      {header() + "\xc2\x00\xff\xff\x03"s, "step 1: corrupt: a key wait with 65535 keys"},
      {header() + "\xc2\x00\x00"s, "step 1: corrupt: a key wait with 0 keys"},
      {header() + "\xc3\x00\x80\x02\x00"s, "step 1: corrupt: exit status 256"},
      {header() + "\xc5\x00\x40"s, "step 2: corrupt: data after the end of the game"},
      {header() + "\xc1\xd1\x0f"s, "step 1: corrupt: a reading of the tone clock out of range"},
      {header() + "\xc4\x80\x80\x08\x19"s, "step 1: corrupt: a window of 131072x25"},
      // Key waits, quiet or with keys, go no further than 2^50 ms into the recording.
      {header() + "\xbf\x81\x80\x80\x80\x80\x80\x80\x02"s,
       "step 1: corrupt: a key wait 1125899906842625 ms after the one before"},
      {header() + "\xbf\x80\x80\x80\x80\x80\x80\x80\x02\x41"s, "step 2: corrupt: a key wait 1 ms after the one before"},
      {header() + "\xc2\x81\x80\x80\x80\x80\x80\x80\x02\x01\x01" "a"s,
       "step 1: corrupt: a key wait 1125899906842625 ms after the one before"},
  };
  for (const auto& c : cases) {
    const std::string problem = validate(c.bytes);
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << "for " << testing::PrintToString(c.bytes);
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
}

TEST(Recording, AReplayStopsAtTheFirstStepTheGameDoesNotAskFor) {
  // The title polls for a key, then reads the clock: a wait where the reading should be.
  Replayed again = replay(header() + "\x40\x40\x40");
  ASSERT_TRUE(again.stop);
  EXPECT_EQ(again.stop->why, ReplayStop::Why::Diverged);
  EXPECT_EQ(again.stop->message, "step 2: the game asked for a clock reading while the recording holds a key wait");

  // The game's own end, with another status than the one recorded.
  Recorded game = recordGame({"300", "1", "150"});
  ASSERT_EQ(game.bytes.back(), '\0');  // the end step's status 0
  game.bytes.back() = '\x01';
  again = replay(game.bytes);
  ASSERT_TRUE(again.stop);
  EXPECT_NE(again.stop->message.find("the game ended with status 0 while the recording holds status 1"), std::string::npos)
      << again.stop->message;

  // Steps past the game's end.
  again = replay(header() + "\x40\xc5\x00"s);
  ASSERT_TRUE(again.stop);
  EXPECT_EQ(again.stop->message, "step 2: the game asked for a clock reading while the recording holds the game's end");
}

TEST(Recording, AnOutputThatFailsStopsTheRecordingAndNotTheGame) {
  test::Headless h;
  std::string written;
  int writes = 0;
  RecordedFlow game(h, [&](std::string_view bytes) {
    if (++writes > 2) return false;  // the disk is full from the third write on
    written += bytes;
    return true;
  });
  h.terminal.typeWhenShown("Press 'S' to", {"s"});
  h.terminal.typeWhenShown("Instructions (Y/N) ?", {"\x1b"});
  h.terminal.typeWhenShown("Bye Bye!", {"q"});
  EXPECT_EQ(h.runToExit([&] { game.flow.run(); }), 0) << "the game went on to its end";
  game.recorder.finish(0);
  EXPECT_EQ(game.recorder.stopped(), "the recording could not be written on");
  EXPECT_EQ(game.recorder.bytesWritten(), written.size());
  EXPECT_EQ(validate(written), "") << "what was written is whole steps";
  EXPECT_EQ(writes, 3) << "the last write, the farewell's key and the end, is the one that failed";
  // The replay plays the game as far as the recording goes, without diverging: up to the
  // farewell, whose key was in the write that failed.
  const Replayed again = replay(written);
  ASSERT_TRUE(again.stop);
  EXPECT_EQ(again.stop->why, ReplayStop::Why::RecordingEnds) << again.stop->message;
}

// A game that the signal handler ends itself, blocked while it shows a screen: what the
// recorder prepared then, written after what was written out, is a whole recording of a game
// ended there by that signal.
TEST(Recording, TheEndPreparedForASignalHandlerMakesAWholeRecording) {
  test::Headless h;
  std::string written;
  RecordingOutput output = [&written](std::string_view bytes) {
    written += bytes;
    return true;
  };
  Recorder recorder(Header{}, output, h.clock);
  RecordingClock clock(h.clock, recorder);
  struct Blocked {};
  // The terminal the game blocks in: at the first entry, the handler's turn.
  struct Stalling : ForwardingTerminal {
    Recorder& recorder;
    std::string ended;
    Stalling(Terminal& next, Recorder& r) : ForwardingTerminal(next), recorder(r) {}
    void present(const Screen& s, CursorShape c) override {
      ForwardingTerminal::present(s, c);
      if (screenText(s).find("To Engines ?") == std::string::npos) return;
      Recorder::Ending ending;
      if (!recorder.endingFor(128 + 15, ending)) return;
      ended.assign(ending.bytes, ending.length).append(ending.tail.data(), ending.tailLength);
      throw Blocked{};
    }
  } stalling(h.terminal, recorder);
  RecordingTerminal terminal(stalling, recorder);
  Console console(terminal, clock, h.speaker);
  ScreenFlow flow(console);
  h.terminal.typeWhenShown("Press 'S' to", {"s"});
  h.terminal.typeWhenShown("Instructions (Y/N) ?", {"n"});
  EXPECT_THROW(flow.run(), Blocked);
  ASSERT_FALSE(stalling.ended.empty());
  const std::string whole = written + stalling.ended;
  EXPECT_EQ(validate(whole), "");
  const Replayed again = replay(whole);
  EXPECT_FALSE(again.stop) << again.stop->message;
  EXPECT_EQ(again.status, 143);
  EXPECT_NE(screenText(again.last).find("To Engines ?"), std::string::npos);

  // Any step recorded after it makes what was prepared stale: it is dropped.
  Recorder::Ending ending;
  EXPECT_TRUE(recorder.endingFor(143, ending));
  clock.hundredthsOfDay();
  EXPECT_FALSE(recorder.endingFor(143, ending));
}

TEST(Recording, QuietWaitsOfEveryLengthReadBackAsWrittenTheShortOnesInAByte) {
  const std::int64_t gaps[] = {0, 126, 127, 130, 184, 185, 1000, std::int64_t{1} << 40};
  const std::size_t sizes[] = {1, 1, 1, 1, 1, 3, 3, 7};
  Header header;
  header.game = "test";
  Encoder encoder(header);
  const std::size_t headerBytes = encoder.bytes().size();
  std::int64_t at = 0;
  std::size_t before = headerBytes;
  for (std::size_t i = 0; i < std::size(gaps); ++i) {
    encoder.wait(at += gaps[i], false, 0, {}, 0);
    EXPECT_EQ(encoder.bytes().size() - before, sizes[i]) << "a wait " << gaps[i] << " ms after";
    before = encoder.bytes().size();
  }
  std::string problem;
  auto reader = Reader::open(encoder.bytes(), problem);
  ASSERT_TRUE(reader) << problem;
  EXPECT_EQ(reader->header().version, formatVersion);
  at = 0;
  for (const std::int64_t gap : gaps) {
    const auto step = reader->next();
    ASSERT_TRUE(step) << reader->problem();
    EXPECT_EQ(step->kind, StepKind::Wait);
    EXPECT_EQ(step->atMillis, at += gap);
  }
  EXPECT_FALSE(reader->next());
  EXPECT_EQ(reader->problem(), "");
}

// A key's echo reaches the terminal before the key reaches the recording, which costs a write;
// and the key is written before the game next blocks, so a game killed while it waits keeps it.
TEST(Recording, EachKeyIsWrittenAfterItsEchoAndBeforeTheNextBlockingWait) {
  test::Headless h;
  std::vector<std::string> events;
  // Below the recording doors: what reaches the terminal and the clock, in order.
  struct LoggedTerminal : ForwardingTerminal {
    std::vector<std::string>& events;
    LoggedTerminal(Terminal& next, std::vector<std::string>& e) : ForwardingTerminal(next), events(e) {}
    void present(const Screen& s, CursorShape c) override {
      events.emplace_back("present");
      ForwardingTerminal::present(s, c);
    }
    WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override {
      if (timeoutMicros != 0) events.emplace_back("block");
      const std::size_t before = keys.size();
      const WaitResult result = ForwardingTerminal::wait(timeoutMicros, keys);
      if (keys.size() > before) events.emplace_back("key");
      return result;
    }
  } logged(h.terminal, events);
  struct LoggedClock : Clock {
    Clock& next;
    std::vector<std::string>& events;
    LoggedClock(Clock& n, std::vector<std::string>& e) : next(n), events(e) {}
    std::int32_t hundredthsOfDay() override { return next.hundredthsOfDay(); }
    std::int64_t microsToNextHundredth() override { return next.microsToNextHundredth(); }
    std::int64_t microsToHundredth(std::int32_t hundredth) override { return next.microsToHundredth(hundredth); }
    std::int64_t monotonicMicros() override { return next.monotonicMicros(); }
    void sleepUntil(std::int64_t when) override {
      events.emplace_back("block");
      next.sleepUntil(when);
    }
  } loggedClock(h.clock, events);
  Recorder recorder(
      Header{},
      [&events](std::string_view) {
        events.emplace_back("write");
        return true;
      },
      h.clock);
  RecordingClock clock(loggedClock, recorder);
  RecordingTerminal terminal(logged, recorder);
  Console console(terminal, clock, h.speaker);
  ScreenFlow flow(console);
  h.terminal.typeWhenShown("Press 'S' to", {"s"});
  h.terminal.typeWhenShown("Instructions (Y/N) ?", {"n"});  // a key click: the tones sleep
  h.terminal.typeWhenShown("To Engines ?", {"1"});
  h.terminal.typeWhenShown("To Engines ? 1", {"2"});
  h.terminal.typeWhenShown("To Engines ? 12", {"3"});
  h.terminal.setDeadline(60);
  h.runToExit([&] { flow.run(); });

  int keys = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i] != "key") continue;
    const auto next = std::find(events.begin() + static_cast<std::ptrdiff_t>(i), events.end(), "block");
    if (next == events.end()) continue;  // the game's end, which finish() writes
    ++keys;
    const std::vector<std::string> between(events.begin() + static_cast<std::ptrdiff_t>(i) + 1, next);
    const auto write = std::find(between.begin(), between.end(), "write");
    ASSERT_NE(write, between.end()) << "key " << keys << " is not written before the next blocking wait";
    const bool echoedFirst = std::find(between.begin(), write, "present") != write;
    EXPECT_TRUE(echoedFirst) << "key " << keys << " is written before its echo is presented";
  }
  EXPECT_GE(keys, 5);
}

TEST(Recording, TheFormatIsCompact) {
  // A title left alone for a minute, on the headless console: its marquee steps eight times a
  // second, each step five one-byte steps (a wait of 130 ms and a clock reading that ends it,
  // the poll for keys and the two readings that start the next step), about 2.4 KB.
  test::Headless h;
  std::string bytes;
  RecordedFlow game(h, [&](std::string_view b) {
    bytes += b;
    return true;
  });
  h.terminal.typeAt(60, {"\x1b", "y"});
  EXPECT_EQ(h.runToExit([&] { game.flow.run(); }), 0);
  game.recorder.finish(0);
  EXPECT_LT(bytes.size(), 2500u);
  EXPECT_EQ(replay(bytes).status, 0);
}

}  // namespace
}  // namespace nova::replay
