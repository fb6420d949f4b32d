/*
 * Sets up a new mission and has the player share out its energy. The rolled numbers go onto a
 * cleared screen and the three amounts are read, both steps repeating until a division is
 * accepted. Velocity and travel time then follow from the engine share. The results stay in the
 * shared MissionState, where the surplus waits for the landing.
 */
#include "console/console.h"
#include "console/single.h"
#include "game/indented_lines.h"
#include "game/mission_header.h"
#include "game/palette.h"
#include "game/waits.h"
#include "mission/mission_state.h"
#include "mission/stages.h"

namespace nova {

using namespace palette;

namespace {

// With rolls of 0 <= r < 1 the distance is 101 to 300 and the energy 501 to 800. The time limit
// follows the root of the energy: 501 units give floor(15.01 + 6.75) = 21 days, 800 give 25.
void rollMission(Console& console, MissionState& m) {
  console.seedRandom(console.clock());
  m.distance = toSingleChecked(floorOf(static_cast<Extended>(console.random(1)) * 200) + 101);
  m.energy = toSingleChecked(floorOf(static_cast<Extended>(console.random(1)) * 300) + 501);
  m.timeLimit = toSingleChecked(floorOf(squareRoot(static_cast<Extended>(m.energy) / 5) * 1.5L + 6.75L));
}

void drawDistributionScreen(Console& console, const MissionState& m) {
  console.clear();
  drawMissionHeader(console);
  console.setColor(yellow);
  printNumberSentence(console, 13, "The planet is", m.distance, "parsecs away");
  printNumberSentence(console, 10, "You have", m.energy, "units of energy left");
  printNumberSentence(console, 10, "and a time limit of", m.timeLimit, "days");
  console.printLine();
  console.setColor(white);
  printIndented(console, 26, "ENERGY DISTRIBUTION");
  console.setColor(lightCyan);
  printIndented(console, 26, "===================");
}

// Takes the three amounts; false when the division breaks a rule (or cannot be stored)
// and must be asked again.
bool takeDivision(Console& console, MissionState& m) {
  const auto engines = readAmount(console, "To Engines ");
  const auto lifeSupport = readAmount(console, "To Life Support ");
  const auto shields = readAmount(console, "To Sheilds ");
  if (!engines || !lifeSupport || !shields) return false;
  m.engines = *engines;
  m.lifeSupport = *lifeSupport;
  m.shields = *shields;
  // The fields already hold the amounts when they are refused; the next round overwrites them.
  if (static_cast<Extended>(m.engines) + m.lifeSupport + m.shields > m.energy) return false;
  const auto surplus =
      toSingleIfFits(static_cast<Extended>(m.energy) - m.engines - m.lifeSupport - m.shields);
  if (!surplus) return false;
  m.surplus = *surplus;
  return m.engines >= 1 && m.lifeSupport >= 1 && m.shields >= 1;
}

}  // namespace

ScreenId runDistribution(Console& console, MissionState& m) {
  rollMission(console, m);
  console.setColor(white, black, yellow);
  do drawDistributionScreen(console, m);
  while (!takeDivision(console, m));

  // Rounded to the nearest whole: 90 engine units have the root 9.49, so the velocity is 9. As
  // takeDivision accepts no engine share below 1, the velocity is at least 1 and can divide the
  // distance.
  m.velocity = toSingleChecked(floorOf(squareRoot(m.engines) + 0.5L));
  m.days = toSingleChecked(floorOf(divide(m.distance, m.velocity) + 0.5L));
  console.setColor(yellow);
  printNumberSentence(console, 12, "Your velocity is", m.velocity, "parsec per day.");
  console.spaces(12);
  console.print("You have an E.T.A of");
  console.printNumber(m.days);
  console.print("day");
  console.printLine(m.days == 1 ? "." : "s.");
  waitSeconds(console, 7);
  return ScreenId::InFlight;
}

}  // namespace nova
