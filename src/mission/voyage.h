// The kinds of in-flight problem, numbered as the roll gives them, with their texts.
#pragma once

#include <array>
#include <string_view>

namespace nova {

enum class VoyageEvent { AsteroidStorm = 1, ComputerBreakdown = 2, EngineTrouble = 3, XRayDamage = 4 };

struct VoyageEventText {
  std::string_view name;    // colour 10, from column 18, 27 characters
  std::string_view effect;  // colour 11, from column 45
};

inline constexpr std::array<VoyageEventText, 4> voyageEventTexts{{
    {"Asteroid storm        -    ", "Sheilds are damaged."},
    {"Computer breakdown    -    ", "Delay in repairing."},
    {"Engine Trouble        -    ", "Must slow down."},
    {"X-Ray damage          -    ", "Life support damaged."},
}};

constexpr const VoyageEventText& textOf(VoyageEvent event) {
  return voyageEventTexts[static_cast<int>(event) - 1];
}

}  // namespace nova
