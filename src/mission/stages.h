// The stages of one mission, each run by the dispatcher and returning what follows.
#pragma once

#include <optional>
#include <string_view>

#include "game/screen_id.h"

namespace nova {

class Console;
struct MissionState;

ScreenId runDistribution(Console& console, MissionState& mission);
ScreenId runInFlight(Console& console, MissionState& mission);
ScreenId runArrival(Console& console, MissionState& mission);
ScreenId runDrift(Console& console, const MissionState& mission);
ScreenId runOrbit(Console& console, MissionState& mission);
ScreenId runCrater(Console& console, MissionState& mission);
ScreenId runShootingStar(Console& console, MissionState& mission);
ScreenId runLanded(Console& console, MissionState& mission);

// The typed entry of an amount: prompt at column 11 in colour 14, entry in colour 15.
// Nothing when the typed value cannot be stored (beyond single range, wrong type mark):
// the caller treats that like a division that breaks a rule.
std::optional<float> readAmount(Console& console, std::string_view prompt);

}  // namespace nova
