// The recording session of the terminal's game: --record FILE, --replay FILE [--speed X |
// --check | --cast OUT]. Recording wraps the real clock and terminal in doors that store what
// they answered; a replay puts doors that answer from the recording in their place, on the
// real terminal at the recorded pace, or headless for --check and --cast. Every file is
// opened, and a recording read and checked whole, before anything touches the terminal.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/devices.h"
#include "flow/screen_flow.h"
#include "platform/curses_terminal.h"
#include "platform/recording_file.h"
#include "platform/speaker_choice.h"
#include "platform/user_files.h"
#include "replay/controls.h"
#include "replay/player.h"
#include "replay/recorder.h"

namespace nova {

// The recording and replaying options of one run of the game, and the doors they ask for.
class RecordingSession {
 public:
  // Takes these options out of argv, leaving the others; an exit status when they are wrong or a
  // file will not do (one line on standard error).
  std::optional<int> takeOptions(int& argc, char** argv);
  bool active() const { return recordPath_ || replayPath_ || infoPath_; }
  // --info FILE: what the recording holds, one field a line.
  bool informing() const { return infoPath_.has_value(); }
  int runInfo();
  bool headless() const { return check_ || castPath_; }
  // --check and --cast: the whole replay, without a terminal.
  int runHeadless();

  // The doors a game played gets: the real ones, or recording ones around them. `keyed` is
  // the terminal with the speaker opening at the first key.
  struct Doors {
    Terminal& terminal;
    Clock& clock;
    Speaker& speaker;
  };
  Doors wire(Terminal& keyed, Clock& clock, DeferredSpeaker& speaker);
  bool replaying() const { return replayPath_.has_value(); }
  // --replay on the terminal: the recording at its pace under the viewer's controls, the game
  // run again on the replay's doors whenever it seeks back; a replay that stops early ends as
  // the game's end does, on the screen the recording's last step leaves. The status the game
  // ended with.
  int replay(CursesTerminal& terminal, Clock& clock, DeferredSpeaker& speaker);
  // The game has ended with `status`, the terminal still held.
  void finish(int status);
  // Once the terminal has been given back: notes on standard error, and the status to exit with.
  int report(int status);

 private:
  // Where the value of `option` goes; nothing for an option without a value or not of these.
  std::optional<std::string>* valueOf(std::string_view option);
  std::optional<int> checkCombination();
  std::optional<int> openFiles();
  // Reads and checks the recording at `path` (`-`: standard input) into bytes_.
  std::optional<int> readRecording(const std::string& path);
  // One line on standard error naming `file`; the exit status 2.
  static int fail(const std::string& file, const std::string& problem);

  // The options' values as given; nothing when the option is not.
  std::optional<std::string> recordPath_, replayPath_, castPath_, speedText_, idleLimitText_, infoPath_;
  bool check_ = false;
  double speed_ = 1;
  std::int64_t idleLimitMicros_ = 0;  // 0: none
  std::optional<FileId> replayedId_;
  std::unique_ptr<RecordingFile> file_;
  std::optional<FileWrittenWhole> castFile_;
  std::string bytes_;  // the recording replayed
  std::optional<replay::ReplayStop> stop_;
  std::unique_ptr<replay::Recorder> recorder_;
  std::unique_ptr<replay::RecordingClock> recordingClock_;
  std::unique_ptr<replay::RecordingTerminal> recordingTerminal_;
  std::optional<replay::ControlledReplay::Outcome> replayed_;
};

}  // namespace nova
