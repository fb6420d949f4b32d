/*
 * Reports how a voyage turned out, reached or adrift, and picks the next screen. runArrival works
 * out the travel time and judges it against the limit and the life support, while runDrift looks
 * only at the surplus. Both begin with openReport, which clears the screen and draws the heading.
 */
#include "console/console.h"
#include "console/single.h"
#include "game/indented_lines.h"
#include "game/mission_header.h"
#include "game/palette.h"
#include "mission/mission_state.h"
#include "mission/stages.h"
#include "pictures/pictures.h"

namespace nova {

using namespace palette;

namespace {

void openReport(Console& console) {
  console.clear();
  console.setColor(white, black, magenta);
  drawMissionHeader(console);
  // The heading leaves the cursor at row 4, so the report starts at row 5.
  console.printLine();
}

}  // namespace

ScreenId runArrival(Console& console, MissionState& m) {
  // Rounded down before it is compared: distance 100 at velocity 8 gives 12.5, stored as 12, which
  // is on time for a limit of 12.
  m.days = toSingleChecked(floorOf(divide(m.distance, m.velocity)));
  openReport(console);
  console.setColor(yellow);
  printNumberSentence(console, 10, "Arrived in", m.days, "days");

  const bool late = m.days > m.timeLimit;
  // Exactly 1 still keeps the crew alive; 0.5 does not.
  const bool dead = m.lifeSupport < 1;
  console.setColor(lightGreen);
  console.spaces(10);
  if (late) {
    console.printNumber(toSingleChecked(floorOf(static_cast<Extended>(m.days) - m.timeLimit)));
    console.printLine("days late !");
  } else if (m.days < m.timeLimit) {
    console.printNumber(toSingleChecked(floorOf(static_cast<Extended>(m.timeLimit) - m.days)));
    console.printLine("days early");
  } else {
    console.printLine("Right on time!");
  }

  console.setColor(lightCyan);
  // Death and lateness are tested separately, so both messages can appear, and a dead crew may
  // still be told it came early.
  if (dead) printIndented(console, 10, "Life support inactive - you are dead");
  if (late) {
    printIndented(console, 10, "You took too long to get there, It was too late");
    printIndented(console, 11, "for the medical supplies to be any help.");
  }
  return dead || late ? ScreenId::MissionEnd : ScreenId::Orbit;
}

ScreenId runDrift(Console& console, const MissionState& m) {
  openReport(console);
  console.setColor(lightCyan);
  printIndented(console, 10, "Engines are non-functional");
  console.setColor(yellow);
  console.printLine();
  drawPicture(console, ShipPicture);
  console.setColor(lightGreen);
  console.printLine();
  printIndented(console, 22, "You are left drifting in space.");
  // A surplus of exactly 20 is not enough for rescue; the choice changes only the text, as both
  // branches lead to MissionEnd.
  if (m.surplus > 20) {
    printIndented(console, 16, "But luckily you get rescued a week later after");
    printIndented(console, 16, "broadcasting an S.O.S. on your sub-space radio.");
  } else {
    printIndented(console, 13, "Years later you are found frozen and fully preserved");
    printIndented(console, 13, "as a solid block of ice.");
  }
  return ScreenId::MissionEnd;
}

}  // namespace nova
