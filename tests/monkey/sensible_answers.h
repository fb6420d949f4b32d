// The amounts a sensible player types at the five entries: read off the mission's own
// numbers, they pass the rules and aim at one outcome of the voyage or of the landing.
#pragma once

#include <array>
#include <optional>
#include <random>
#include <string>

namespace nova {
class Screen;
struct MissionState;
}  // namespace nova

namespace nova::monkey {

enum class Prompt { Engines, LifeSupport, Shields, Boosters, HeatShield };

// The prompt of the entry the cursor stands in: the nearest one on the cursor's row or the
// few rows above it (a long entry wraps); nothing when no prompt is there.
std::optional<Prompt> promptAtCursor(const Screen& screen);

enum class VoyageAim { Arrive, Destroyed, Drift };
enum class LandingAim { Land, Crater, ShootingStar };

// Engines, life support and shields, whole amounts that always pass the rules. Arrive gives
// the engines a velocity with some days to spare and keeps a surplus for the landing;
// Destroyed leaves the shields to the first asteroid storm; Drift gives the engines a
// velocity of 1, which one engine trouble takes below 1.
std::array<int, 3> divisionFor(const MissionState& m, VoyageAim aim, std::mt19937_64& rng);

// Boosters and heat shield, whole amounts that always pass the rules; the aim is met when the
// surplus allows it, otherwise the amounts make a crater.
std::array<int, 2> landingFor(const MissionState& m, LandingAim aim, std::mt19937_64& rng);

// One way of typing `amount` with the entry keys: "120", "120.", "0120", "120E0", "1.2E2".
std::string spelled(int amount, std::mt19937_64& rng);

}  // namespace nova::monkey
