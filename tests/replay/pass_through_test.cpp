// What the game says it waits for reaches the terminal behind the recording doors, and a
// replay says the same to its view; the recording keeps nothing of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "flow/screen_flow.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "support/headless.h"

namespace nova::replay {
namespace {

// A terminal passed through that notes every Terminal::expect.
struct Said : ForwardingTerminal {
  explicit Said(Terminal& next) : ForwardingTerminal(next) {}
  void expect(KeyWait what) override { said.push_back(what); }
  std::vector<KeyWait> said;
};

TEST(PassThrough, WhatTheGameWaitsForPassesTheRecordingAndTheReplay) {
  test::Headless h;
  Said recordedSaid(h.terminal);
  std::string bytes;
  Recorder recorder(
      Header{},
      [&bytes](std::string_view more) {
        bytes += more;
        return true;
      },
      h.clock);
  RecordingClock clock(h.clock, recorder);
  RecordingTerminal terminal(recordedSaid, recorder);
  Console console(terminal, clock, h.speaker);
  ScreenFlow flow(console);
  // The title, the menu, the cash notice, a mission, its end with Esc, the farewell.
  h.terminal.typeWhenShown("Press 'S' to", {"s"});
  h.terminal.typeWhenShown("Instructions (Y/N) ?", {"c"});
  h.terminal.typeWhenShown("Press <Space> to start", {" ", "n"});
  for (const char* prompt : {"To Engines ?", "To Life Support ?", "To Sheilds ?"})
    h.terminal.typeWhenShown(prompt, test::entry("1"));
  h.terminal.typeWhenShown("Press any key for another game", {keys::character(keys::escape)});
  h.terminal.typeWhenShown("Bye Bye!", {"q"});
  const int status = h.runToExit([&] { flow.run(); });
  recorder.finish(status);
  ASSERT_EQ(status, 0);
  for (KeyWait what : {KeyWait::Nothing, KeyWait::AnyKey, KeyWait::Space, KeyWait::Choice, KeyWait::Entry}) {
    EXPECT_NE(std::find(recordedSaid.said.begin(), recordedSaid.said.end(), what), recordedSaid.said.end())
        << "the game said " << static_cast<int>(what) << " through the recording terminal";
  }

  Player player(bytes);
  NoTerminal nothing;
  Said replayedSaid(nothing);
  ScreenDigest digest(replayedSaid);
  ReplayTerminal replayTerminal(player, digest);
  ReplayClock replayClock(player);
  test::RecordingSpeaker speaker;
  Console replayed(replayTerminal, replayClock, speaker);
  ScreenFlow replayedFlow(replayed);
  try {
    replayedFlow.run();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
    player.finish(exit.status);
  }
  EXPECT_EQ(replayedSaid.said, recordedSaid.said) << "the replay says what the game said";
}

}  // namespace
}  // namespace nova::replay
