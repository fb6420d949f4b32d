/*
 * Works out what to type at the amount prompts: promptAtCursor recognises the question on the
 * screen, divisionFor and landingFor choose whole amounts for a wanted outcome, and spelled writes
 * an amount in one of several equal forms. Nothing is kept between calls except the state of the
 * caller's generator. The same seed therefore gives the same answers only while the order and
 * number of draws stay the same.
 */
#include "monkey/sensible_answers.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "console/screen.h"
#include "mission/mission_state.h"

namespace nova::monkey {

namespace {

struct PromptText {
  Prompt prompt;
  std::string_view text;
};

// As the entries show them, "? " included, so that a typed amount cannot pass for one.
constexpr std::array<PromptText, 5> promptTexts{{
    {Prompt::Engines, "To Engines ? "},
    {Prompt::LifeSupport, "To Life Support ? "},
    {Prompt::Shields, "To Sheilds ? "},
    {Prompt::Boosters, "How much energy to boosters? "},
    {Prompt::HeatShield, "How much energy to heat sheild? "},
}};

// An empty range gives lo without a draw, as uniform_int_distribution requires lo <= hi.
int between(std::mt19937_64& rng, int lo, int hi) {
  return hi <= lo ? lo : std::uniform_int_distribution<int>(lo, hi)(rng);
}

// The smallest engines amount that gives velocity v: floor(sqrt(e) + 0.5) reaches v at v*v - v + 1.
int enginesFor(int velocity) { return velocity * velocity - velocity + 1; }

}  // namespace

std::optional<Prompt> promptAtCursor(const Screen& screen) {
  const int last = std::clamp(screen.cursorRow(), 1, Screen::rows);
  // The search runs upwards over at most five rows, so the question nearest to the cursor wins.
  for (int row = last; row >= std::max(1, last - 4); --row) {
    const std::string text = screen.rowText(row);
    for (const PromptText& p : promptTexts) {
      if (text.find(p.text) != std::string::npos) return p.prompt;
    }
  }
  return std::nullopt;
}

std::array<int, 3> divisionFor(const MissionState& m, VoyageAim aim, std::mt19937_64& rng) {
  const int energy = static_cast<int>(std::floor(m.energy));
  switch (aim) {
    case VoyageAim::Destroyed:
      // Velocities 5 to 15 cost 21 to 211 engines.
      return {enginesFor(between(rng, 5, 15)), 100, between(rng, 1, 19)};
    case VoyageAim::Drift:
      return {between(rng, 1, 2), between(rng, 100, 200), between(rng, 200, 300)};
    case VoyageAim::Arrive:
      break;
  }
  // Breakdowns lengthen the trip and engine trouble slows it: aim at a third or so to spare.
  const double slack = 1.15 + 0.35 * std::uniform_real_distribution<double>(0, 1)(rng);
  // Distance 200, limit 21 and slack 1.2 give ceil(11.43) + 1 = 13, which costs 157 engines.
  const int velocity =
      std::min(28, static_cast<int>(std::ceil(slack * m.distance / std::max(1.0f, m.timeLimit))) + 1);
  int engines = enginesFor(velocity);
  int lifeSupport = between(rng, 90, 140);
  int shields = between(rng, 90, 140);
  const int spare = energy - engines;
  // The engines would leave less than 1 each for the other two, so these get 1 and the engines the
  // rest.
  if (spare < 2) return {energy - 2, 1, 1};
  lifeSupport = std::min(lifeSupport, spare / 2);
  shields = std::min(shields, spare - lifeSupport);
  return {engines, lifeSupport, shields};
}

std::array<int, 2> landingFor(const MissionState& m, LandingAim aim, std::mt19937_64& rng) {
  const int surplus = std::max(0, static_cast<int>(std::floor(m.surplus)));
  const int gravity = 8 * static_cast<int>(m.gravityOrStep);
  const int atmosphere = 8 * static_cast<int>(m.atmosphereLevel);
  if (aim == LandingAim::Land && gravity + atmosphere + 1 <= surplus) {
    const int spare = surplus - gravity - atmosphere - 1;
    // A surplus of 130 with gravity 48 and atmosphere 80 has 1 to spare: boosters stay at 48 and
    // the shield gets 81 or 82.
    const int boosters = gravity + between(rng, 0, spare / 2);
    return {boosters, atmosphere + 1 + between(rng, 0, spare - (boosters - gravity))};
  }
  if (aim == LandingAim::ShootingStar && gravity <= surplus) {
    const int boosters = gravity + between(rng, 0, std::min(surplus - gravity, 10));
    return {boosters, between(rng, 0, std::min(atmosphere, surplus - boosters))};
  }
  const int boosters = between(rng, 0, std::min(gravity - 1, surplus));
  return {boosters, between(rng, 0, surplus - boosters)};
}

std::string spelled(int amount, std::mt19937_64& rng) {
  const std::string digits = std::to_string(amount);
  switch (between(rng, 0, 5)) {
    case 1: return digits + ".";
    case 2: return "0" + digits;
    case 3: return digits + "E0";
    case 4:
      // 120 becomes "1.20E2". Amounts below 10 fall through to the plain digits.
      if (amount >= 10) return digits.substr(0, 1) + "." + digits.substr(1) + "E" + std::to_string(digits.size() - 1);
      break;
    case 5:
      if (amount % 10 == 0 && amount > 0) return std::to_string(amount / 10) + "E1";
      break;
  }
  return digits;
}

}  // namespace nova::monkey
