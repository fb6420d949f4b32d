#include "console/console.h"
#include "flow/screens.h"
#include "flow/shared.h"

namespace nova {

ScreenId runMissionEnd(Console& console) {
  waitSeconds(console, 5);
  console.setColor(10);
  console.printLine();
  console.spaces(23);
  console.printLine("Press any key for another game");
  return waitForKey(console) ? ScreenId::Farewell : ScreenId::Menu;
}

}  // namespace nova
