// The screens around the missions, each run by the dispatcher and returning what follows.
#pragma once

#include "game/screen_id.h"

namespace nova {

class Console;
struct MissionState;

// The title's step mark and the menu's pulse step are one stored number, shared with the
// landing's gravity level: what one screen leaves there is what the next finds.
ScreenId showTitleScreen(Console& console, float& stepMark);
ScreenId showMissionMenu(Console& console, float& pulseStep);
ScreenId showInstructions(Console& console);
ScreenId showShareNotice(Console& console);
ScreenId showCashNotice(Console& console);
ScreenId showFarewell(Console& console);
// The end of every mission: a pause, "Press any key for another game", a key.
ScreenId runMissionEnd(Console& console);

}  // namespace nova
