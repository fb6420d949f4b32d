// The numbers of the current mission, single precision throughout. One instance lives
// for the whole run; each mission overwrites its fields as it goes.
#pragma once

#include <string>

namespace nova {

struct MissionState {
  float distance = 0;
  float energy = 0;
  float timeLimit = 0;
  float engines = 0;
  float lifeSupport = 0;
  float shields = 0;  // during the landing: the heat-shield energy
  float surplus = 0;
  float velocity = 0;
  float days = 0;
  float eventCount = 0;
  float eventTurn = 0;
  float eventKind = 0;
  // One store with three uses: the planet's gravity level (the landing sets it, 1 to 15), the
  // title screen's step mark and the mission menu's pulse step (the flow passes it to them).
  // Whatever one of them leaves here is what the next finds, which decides the menu's first
  // pulse colours.
  float gravityOrStep = 0;
  float atmosphereLevel = 0;
  std::string gravityLabel;
  std::string atmosphereLabel;
  float boosters = 0;
};

}  // namespace nova
