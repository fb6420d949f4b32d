/*
 * Holds the rules for steps between screens and for what a screen may show, and reports a breach
 * as text or as an empty optional. For a step, isKnownScreen guards the table that mayFollow looks
 * up, and outcomeProblem then compares the mission's numbers with the screen that was chosen. The
 * checks of a Screen count rows and columns from 1, while errorEndProblem searches the joined text
 * of screenText and works out rows from offsets in it. No state is kept between calls.
 */
#include "monkey/screen_checks.h"

#include <array>
#include <cstdint>

#include "console/screen.h"
#include "console/single.h"
#include "mission/mission_state.h"

namespace nova::monkey {

namespace {

using enum ScreenId;

// The number of id must lie from 0 to 31, as a wider shift is undefined; mayFollow makes sure of
// it by calling isKnownScreen first.
constexpr std::uint32_t bit(ScreenId id) { return std::uint32_t{1} << static_cast<int>(id); }
// Needs at least one id, because a fold over | has no value for an empty list. A screen without
// successors is therefore written as 0.
template <typename... Ids>
constexpr std::uint32_t anyOf(Ids... ids) {
  return (bit(ids) | ...);
}

// One row per screen, in the enum's order: the screens it may hand over to.
constexpr std::array<std::uint32_t, screenIdCount> successors{
    anyOf(Menu, ProgramEnd),                                              // Title
    anyOf(Instructions, Distribution, CashNotice, ShareNotice, Farewell),  // Menu
    anyOf(Distribution, Farewell),                                         // Instructions
    anyOf(Menu, Farewell),                                                 // ShareNotice
    anyOf(Menu, Farewell),                                                 // CashNotice
    anyOf(ProgramEnd),                                                     // Farewell
    anyOf(InFlight),                                                       // Distribution
    anyOf(Destruction, Arrival, Drift),                                    // InFlight
    anyOf(MissionEnd),                                                     // Destruction
    anyOf(Orbit, MissionEnd),                                              // Arrival
    anyOf(MissionEnd),                                                     // Drift
    anyOf(Crater, ShootingStar, Landed),                                   // Orbit
    anyOf(MissionEnd),                                                     // Crater
    anyOf(MissionEnd),                                                     // ShootingStar
    anyOf(MissionEnd),                                                     // Landed
    anyOf(Menu, Farewell),                                                 // MissionEnd
    0,                                                                     // ProgramEnd
};

std::string at(int row, int col) { return " at row " + std::to_string(row) + ", column " + std::to_string(col); }

}  // namespace

// An enum can hold a number that none of its names stands for, so the range is checked on the int.
bool isKnownScreen(ScreenId id) {
  const int n = static_cast<int>(id);
  return n >= 0 && n < screenIdCount;
}

bool mayFollow(ScreenId from, ScreenId to) {
  // The range checks must come before the index and the shift. A new screen needs its row at its
  // own place in successors; a list that is too short is filled up with 0, which permits no step.
  return isKnownScreen(from) && isKnownScreen(to) && (successors[static_cast<int>(from)] & bit(to)) != 0;
}

bool hasEntries(ScreenId id) { return id == Distribution || id == Orbit; }

std::optional<std::string> outcomeProblem(ScreenId from, ScreenId to, const MissionState& m) {
  // Reads as "no problem if this holds, otherwise this text".
  auto unless = [](bool holds, const char* what) { return holds ? std::nullopt : std::optional<std::string>(what); };
  switch (from) {
    case Distribution:
      // The sum is added from left to right, so the cast of the first amount carries the whole of
      // it into Extended.
      return unless(static_cast<Extended>(m.engines) + m.lifeSupport + m.shields <= m.energy && m.engines >= 1 &&
                        m.lifeSupport >= 1 && m.shields >= 1,
                    "a division that breaks the rules went on to the voyage");
    case InFlight:
      // Destruction is settled first; for the other ways out the shields must be above 0.
      if (to == Destruction) return unless(m.shields <= 0, "destroyed with shields left");
      if (m.shields <= 0) return "the voyage went on without shields";
      // Compares two truths, so both mistakes are caught: drifting at velocity 1 or more, and
      // arriving below 1. It relies on mayFollow having limited the step to Arrival or Drift.
      return unless((m.velocity >= 1) == (to == Arrival), "arrival and drift do not follow the velocity");
    case Arrival:
      return unless((to == Orbit) == (m.lifeSupport >= 1 && m.days <= m.timeLimit),
                    "the orbit does not follow life support and the days");
    case Orbit: {
      // Written as a negation so that a NaN amount, for which every comparison is false, counts as
      // a breach too. At this stage shields holds the heat shield's share.
      if (!(m.boosters >= 0 && m.shields >= 0 && static_cast<Extended>(m.boosters) + m.shields <= m.surplus)) {
        return "a landing split that breaks the rules went on to land";
      }
      // Boosters are judged before the heat shield. With gravity 6 and atmosphere 10, 47 boosters
      // give a Crater whatever the shield, 48 with a shield of 80 a ShootingStar, and 48 with 81
      // Landed.
      const ScreenId due = m.boosters < 8 * static_cast<Extended>(m.gravityOrStep)    ? Crater
                           : m.shields <= 8 * static_cast<Extended>(m.atmosphereLevel) ? ShootingStar
                                                                                        : Landed;
      return unless(to == due, "the landing's outcome does not follow boosters and heat shield");
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> stateProblem(const Screen& screen) {
  if (screen.cursorRow() < 1 || screen.cursorRow() > Screen::rows || screen.cursorCol() < 1 ||
      screen.cursorCol() > Screen::cols + 1) {
    return "cursor" + at(screen.cursorRow(), screen.cursorCol());
  }
  if (screen.foreground() < 0 || screen.foreground() > 31)
    return "current foreground " + std::to_string(screen.foreground());
  if (screen.background() < 0 || screen.background() > 15)
    return "current background " + std::to_string(screen.background());
  if (screen.border() < 0 || screen.border() > 15) return "border " + std::to_string(screen.border());
  return std::nullopt;
}

std::optional<std::string> cellProblem(const Screen& screen) {
  static_assert(Screen::rows == 25 && Screen::cols == 80);
  for (int row = 1; row <= Screen::rows; ++row) {
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell c = screen.cell(row, col);
      // Narrower than the ranges in stateProblem: a current foreground of 20 passes there, but a
      // cell that holds 20 is reported here.
      if (c.fg > 15 || c.bg > 7) {
        return "cell colours " + std::to_string(c.fg) + " on " + std::to_string(c.bg) + at(row, col);
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> endScreenProblem(const Screen& screen) {
  if (screen.foreground() != 15 || screen.background() != 0 || screen.border() != 0) {
    return "the end left colours " + std::to_string(screen.foreground()) + "/" +
           std::to_string(screen.background()) + ", border " + std::to_string(screen.border());
  }
  for (int row = 1; row <= Screen::rows; ++row) {
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell c = screen.cell(row, col);
      if (c.ch != ' ' || c.fg != 15 || c.bg != 0) return "the end left a cell that is not cleared" + at(row, col);
    }
  }
  return std::nullopt;
}

std::optional<std::string> errorEndProblem(const Screen& screen, std::string_view expected) {
  constexpr std::string_view prompt = "Hit any key to return to system";
  const std::string text = screenText(screen);
  // Here at is an offset into the text and hides the function of that name. If the prompt stands
  // on the screen more than once, the last one counts.
  const std::size_t at = text.rfind(prompt);
  if (at == std::string::npos) return "status 1 without \"" + std::string(prompt) + "\"";
  std::string before = text.substr(0, at);
  while (!before.empty() && before.back() == ' ') before.pop_back();
  // The rows are joined without breaks, so this also accepts the expected text at the end of an
  // earlier row with only blanks in between.
  if (before.ends_with(expected)) return std::nullopt;
  constexpr std::size_t cols = Screen::cols;
  // An offset of 960 is column 1 of row 13, and the row above it is 880 to 959. Without at >= cols
  // a prompt on row 1 would make the subtraction wrap around and substr throw.
  if (at % cols == 0 && at >= cols && text.substr(at - cols, cols).find(expected) != std::string::npos) {
    return std::nullopt;
  }
  return "the error procedure does not follow \"" + std::string(expected) + "\"";
}

std::string screenText(const Screen& screen) {
  std::string text;
  text.reserve(Screen::rows * Screen::cols);
  // errorEndProblem takes offsets modulo the column count, so each rowText must be exactly
  // Screen::cols characters long.
  for (int row = 1; row <= Screen::rows; ++row) text += screen.rowText(row);
  return text;
}

}  // namespace nova::monkey
