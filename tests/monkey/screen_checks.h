// What must hold of every screen the game presents and of every step between screens,
// whatever keys were typed; used by the random-key player after each key.
#pragma once

#include <optional>
#include <string>

#include "console/devices.h"
#include "game/screen_id.h"

namespace nova {
class Screen;
struct MissionState;
}  // namespace nova

namespace nova::monkey {

constexpr int screenIdCount = static_cast<int>(ScreenId::ProgramEnd) + 1;

bool isKnownScreen(ScreenId id);
// The screens and stages that may follow `from` (the dispatcher's transition table).
bool mayFollow(ScreenId from, ScreenId to);
// Only the two stages with typed entries ever show the cursor.
bool hasEntries(ScreenId id);

// What is wrong with the step from `from` to `to` given the mission's numbers after it: a
// division or landing split that breaks a rule and yet went on, or an outcome its numbers
// do not call for; nothing when the step is right.
std::optional<std::string> outcomeProblem(ScreenId from, ScreenId to, const MissionState& m);

// The first broken rule of the screen's state (cursor, colours, border), or nothing.
std::optional<std::string> stateProblem(const Screen& screen);

// What is wrong with the end of the error procedure on `screen`: its prompt must follow
// `expected` ("*Break*", or a fault's message and where it arose). Either at once, blanks
// between, or on the row above: an entry asked again over an earlier one (the orbit block is
// printed over itself) leaves the rest of the earlier one after "*Break*" on its row.
std::optional<std::string> errorEndProblem(const Screen& screen, std::string_view expected);
// The first cell out of the colour ranges (foreground 0-15, background 0-7), or nothing.
std::optional<std::string> cellProblem(const Screen& screen);
// What is wrong with the screen both ends of the program leave: cleared, in foreground 15,
// background 0, border 0.
std::optional<std::string> endScreenProblem(const Screen& screen);
// The 25 rows as one text, row after row, as a wrapped text runs across them.
std::string screenText(const Screen& screen);

}  // namespace nova::monkey
