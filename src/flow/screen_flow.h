// The dispatcher: runs one screen after another from the title until the program end.
#pragma once

#include "game/screen_id.h"
#include "mission/mission_state.h"

namespace nova {

class Console;

class ScreenFlow {
 public:
  explicit ScreenFlow(Console& console) : console_(console) {}

  // Runs from ScreenId::Title until ScreenId::ProgramEnd, then Console::end. A fault
  // raised anywhere on the way ends in the console's error procedure, here.
  [[noreturn]] void run();

  // One screen or stage; exposed for tests.
  ScreenId step(ScreenId id);
  MissionState& mission() { return mission_; }

 private:
  Console& console_;
  MissionState mission_;
};

}  // namespace nova
