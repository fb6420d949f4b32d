/*
 * Plays the landing: the planet's gravity and atmosphere are rolled, the player splits the surplus
 * energy between boosters and heat shield, and the two amounts decide between crater, shooting
 * star and safe landing. The orbit stage clears the screen and places the cursor, and the outcome
 * stages draw from there without clearing. The surplus itself is not reduced, so the successful
 * landing can still work out what was left.
 */
#include <string_view>

#include "console/console.h"
#include "console/single.h"
#include "game/indented_lines.h"
#include "game/palette.h"
#include "mission/mission_state.h"
#include "mission/stages.h"
#include "pictures/pictures.h"

namespace nova {

using namespace palette;

namespace {

// The two scales differ in where Medium begins: a level of 7 is Medium as gravity but Low as
// atmosphere. Both call 12 and above High.
std::string_view gravityLabelOf(float level) { return level >= 12 ? "High" : level >= 6 ? "Medium" : "Low"; }
std::string_view atmosphereLabelOf(float level) {
  return level >= 12 ? "High" : level >= 8 ? "Medium" : "Low";
}

void caption(Console& console, std::string_view text) {
  console.setColor(lightCyan);
  console.spaces(10);
  console.print(text);
}

// The orbit block over rows 8 to 13; false when the pair of entries breaks a rule
// (or cannot be stored) and must be asked again.
bool takeLandingEnergy(Console& console, MissionState& m) {
  // Each new attempt starts at row 8 again, so the block is written over the last one instead of
  // below it.
  console.locate(8, 1);
  caption(console, "You are now orbiting the planet");
  console.printLine();
  caption(console, "Surplus energy =");
  console.setColor(lightGreen);
  console.printNumberLine(m.surplus);
  caption(console, "Gravity - ");
  console.setColor(lightGreen);
  console.printLine(m.gravityLabel);
  caption(console, "Atmosphere - ");
  console.setColor(lightGreen);
  console.printLine(m.atmosphereLabel);
  const auto boosters = readAmount(console, "How much energy to boosters");
  const auto heatShield = readAmount(console, "How much energy to heat sheild");
  if (!boosters || !heatShield) return false;
  m.boosters = *boosters;
  // Replaces what the voyage left of the ship's shields; from here on the field means the heat
  // shield.
  m.shields = *heatShield;
  if (static_cast<Extended>(m.boosters) + m.shields > m.surplus) return false;
  return m.boosters >= 0 && m.shields >= 0;
}

}  // namespace

ScreenId runOrbit(Console& console, MissionState& m) {
  m.gravityOrStep = toSingleChecked(floorOf(static_cast<Extended>(console.random(1)) * 15) + 1);
  m.gravityLabel = gravityLabelOf(m.gravityOrStep);
  m.atmosphereLevel = toSingleChecked(floorOf(static_cast<Extended>(console.random(0)) * 15) + 1);
  m.atmosphereLabel = atmosphereLabelOf(m.atmosphereLevel);
  while (!takeLandingEnergy(console, m)) {
  }
  console.clear();
  console.locate(3, 1);
  // Gravity is tested first, so a ship short of both energies makes a crater. The limits differ at
  // the edge: at gravity 10, 80 units to the boosters are enough, while at atmosphere 10, 80 to
  // the heat shield still burn the ship and it takes more than 80.
  if (m.boosters < static_cast<Extended>(8) * m.gravityOrStep) return ScreenId::Crater;
  if (m.shields <= static_cast<Extended>(8) * m.atmosphereLevel) return ScreenId::ShootingStar;
  return ScreenId::Landed;
}

// Neither this stage nor the shooting star needs the mission's numbers; the parameter is there for
// the common form of the stages.
ScreenId runCrater(Console& console, MissionState& /*mission*/) {
  console.setColor(lightGreen);
  printIndented(console, 15, "You made a new crater on the planet.");
  console.setColor(lightGrey);
  for (int i = 0; i < 4; ++i) console.printLine();
  drawPicture(console, CraterPicture);
  console.printLine();
  return ScreenId::MissionEnd;
}

ScreenId runShootingStar(Console& console, MissionState& /*mission*/) {
  console.setColor(lightGreen);
  printIndented(console, 15, "You made a wonderful shooting star");
  console.setColor(yellow);
  console.printLine();
  drawPicture(console, ShootingStarPicture);
  console.printLine();
  return ScreenId::MissionEnd;
}

ScreenId runLanded(Console& console, MissionState& m) {
  console.setColor(white);
  printIndented(console, 27, "Landed successfully !!!");
  drawPicture(console, LandedShipPicture);
  drawPicture(console, GroundLine);
  console.setColor(white);
  printIndented(console, 32, "Well done !!");
  console.printLine();
  // Exactly 20 units left still count as too few for the door: a surplus of 250 with 100 to the
  // heat shield and 130 to the boosters leaves 20 and brings the inhabitants' help.
  const float left = toSingleChecked(static_cast<Extended>(m.surplus) - m.shields - m.boosters);
  if (left <= 20) {
    console.setColor(lightCyan);
    printIndented(console, 13, "Pity you don't have enough energy to open the door !");
    printIndented(console, 11, "But some of the inhabitants of the planet did manage to");
    printIndented(console, 9, "get you out and took the supplies to where they were needed.");
  } else {
    console.setColor(yellow);
    printIndented(console, 15, "The supplies will now help the treat the sick");
  }
  return ScreenId::MissionEnd;
}

}  // namespace nova
