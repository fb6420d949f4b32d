// One whole mission through the dispatcher on a headless console, for the tests and the
// benchmarks: each amount is typed when its question is shown, and the end-of-mission
// prompt is answered with a key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flow/screen_flow.h"
#include "support/headless.h"
#include "support/screen_id_print.h"

namespace nova::test {

// What the player types at the distribution and, when the ship gets there, in orbit.
struct MissionEntries {
  std::string engines, lifeSupport, shields, boosters = "0", heatShield = "0";
};

struct MissionDriver {
  MissionDriver(std::int64_t startMicrosOfDay, const MissionEntries& entries);
  // Runs from the distribution through the end-of-mission prompt, answered with `key`, and
  // returns where the dispatcher goes next: the menu, or the farewell screen after Esc.
  ScreenId play(const std::string& key = "x");
  const Screen& screen() const { return h.console.screen(); }

  Headless h;
  ScreenFlow flow{h.console};
  std::vector<ScreenId> path;  // every stage run, in order
};

}  // namespace nova::test
