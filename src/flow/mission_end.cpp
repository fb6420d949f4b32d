/*
 * Keeps the mission's last text on screen for five seconds, then prompts below it and lets one key
 * pick farewell or menu.
 */
#include "console/console.h"
#include "flow/screens.h"
#include "game/indented_lines.h"
#include "game/palette.h"
#include "game/waits.h"

namespace nova {

using namespace palette;

ScreenId runMissionEnd(Console& console) {
  waitSeconds(console, 5);
  console.setColor(lightGreen);
  console.printLine();
  printIndented(console, 23, "Press any key for another game");
  return waitForKey(console) ? ScreenId::Farewell : ScreenId::Menu;
}

}  // namespace nova
