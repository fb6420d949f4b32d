// The screens around the missions, each run by the dispatcher and returning what follows.
#pragma once

#include "game/screen_id.h"

namespace nova {

class Console;
struct MissionState;

ScreenId showTitleScreen(Console& console, MissionState& mission);
ScreenId showMissionMenu(Console& console, MissionState& mission);
ScreenId showInstructions(Console& console);
ScreenId showShareNotice(Console& console);
ScreenId showCashNotice(Console& console);
ScreenId showFarewell(Console& console);
// The end of every mission: a pause, "Press any key for another game", a key.
ScreenId runMissionEnd(Console& console);

}  // namespace nova
