/*
 * Flies the ship through a random number of turns, each of which may bring a problem that wears
 * down shields, life support or velocity, or lengthens the way. The effects add up in
 * MissionState. Shields used up end the flight at once with the destruction; otherwise the
 * velocity left at the end decides between arrival and drifting.
 */
#include "mission/voyage.h"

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

// The 17 blanks and 27 characters of name fill columns 1 to 44, so the effect starts at column 45.
static_assert(textOf(VoyageEvent::AsteroidStorm).name.size() == 27);
static_assert(textOf(VoyageEvent::XRayDamage).name.size() == 27);

constexpr float eventChance = 0.6f;

// Every roll of the voyage: a fresh fraction of the random source, 0 <= r < 1.
Extended nextFraction(Console& console) { return console.random(1); }

void printEventLine(Console& console, VoyageEvent event) {
  console.setColor(lightGreen);
  console.spaces(17);
  console.print(textOf(event).name);
  console.setColor(lightCyan);
  console.printLine(textOf(event).effect);
}

// Applies the event's effect; false when it has destroyed the ship.
bool applyEvent(Console& console, MissionState& m, VoyageEvent event) {
  switch (event) {
    case VoyageEvent::AsteroidStorm:
      // Costs 20 to 59 units: shields of 50 survive a roll of 0.5 (40 lost) but not one of 0.75
      // (50 lost), as 0 already means destruction.
      m.shields = toSingleChecked(m.shields - 20 - floorOf(nextFraction(console) * 40));
      return m.shields > 0;
    case VoyageEvent::ComputerBreakdown:
      m.distance = toSingleChecked(floorOf(nextFraction(console) * 20) + m.distance + 1);
      return true;
    case VoyageEvent::EngineTrouble:
      // Takes a tenth and a further half: 10 becomes 8.5, then 7.15. Nothing stops the fall at 1,
      // which is what can leave the ship drifting.
      m.velocity = toSingleChecked(m.velocity - static_cast<Extended>(m.velocity) / 10 - 0.5L);
      return true;
    case VoyageEvent::XRayDamage:
      m.lifeSupport = toSingleChecked(m.lifeSupport - floorOf(nextFraction(console) * 40 + 20));
      return true;
  }
  return true;
}

}  // namespace

ScreenId runInFlight(Console& console, MissionState& m) {
  console.clear();
  console.setColor(white, black, red);
  drawMissionHeader(console);
  console.printLine();
  console.setColor(lightMagenta);
  printIndented(console, 30, "In-flight problems");
  console.printLine();

  console.seedRandom(console.clock());
  // Gives 7 to 15 turns. A turn without a problem still takes its pause below.
  m.eventCount = toSingleChecked(floorOf(nextFraction(console) * 9) + 7);
  for (m.eventTurn = 1; m.eventTurn <= m.eventCount; m.eventTurn = toSingleChecked(m.eventTurn + 1.0L)) {
    if (nextFraction(console) <= eventChance) {
      // The roll gives 1 to 4, the numbers of VoyageEvent, so the cast below names a real kind.
      m.eventKind = toSingleChecked(floorOf(nextFraction(console) * 4) + 1);
      const auto event = static_cast<VoyageEvent>(static_cast<int>(m.eventKind));
      printEventLine(console, event);
      if (!applyEvent(console, m, event)) return ScreenId::Destruction;
    }
    waitSeconds(console, 1.5f);
  }
  waitSeconds(console, 5);
  console.setColor(white);
  console.clear();
  return m.velocity >= 1 ? ScreenId::Arrival : ScreenId::Drift;
}

}  // namespace nova
