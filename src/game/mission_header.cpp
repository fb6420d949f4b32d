/*
 * Prints the heading in white over light cyan; both texts are twelve characters wide and span
 * columns 34 to 45.
 */
#include "game/mission_header.h"

#include "console/console.h"
#include "game/palette.h"

namespace nova {

using namespace palette;

void drawMissionHeader(Console& console) {
  console.setColor(white);
  console.locate(2, 34);
  console.printLine("Novacaduceus");
  console.setColor(lightCyan);
  console.locate(3, 34);
  console.printLine("~~~~~~~~~~~~");
}

}  // namespace nova
