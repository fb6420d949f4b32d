// The small routines the screens share: the key click, the busy waits on the clock,
// the wait for any key and the heading of the mission screens.
#pragma once

#include <string>

namespace nova {

class Console;

// Three tones of 300, 250 and 200 Hz, half a clock tick each.
void keyClick(Console& console);
// Reads the clock until `seconds` have elapsed; a wait across midnight lasts as long as any other.
void waitSeconds(Console& console, float seconds);
// The same wait from a start mark taken earlier.
void waitSince(Console& console, float mark, float seconds);
void waitHalfSecond(Console& console);
// Polls until a key comes: true for Esc (no click); otherwise a click and false.
bool waitForKey(Console& console);
// Polls until a key comes and returns it.
std::string nextKey(Console& console);
// "Novacaduceus" over its tildes on rows 2 and 3; leaves the cursor at row 4, colour 11.
void drawMissionHeader(Console& console);

}  // namespace nova
