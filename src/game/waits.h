// The game's waits: busy waits on the time-of-day clock, and waits for a key. Each re-reads
// the clock or polls in its loop, as a busy wait does; Console::idle lets the process sleep.
#pragma once

#include <string>

namespace nova {

class Console;

// Reads the clock until `seconds` have elapsed; a wait across midnight lasts as long as any other.
void waitSeconds(Console& console, float seconds);
// The same wait from a start mark taken earlier.
void waitSince(Console& console, float mark, float seconds);
void waitHalfSecond(Console& console);
// Polls until a key comes: true for Esc (no click); otherwise a click and false.
bool waitForKey(Console& console);
// Polls until a key comes and returns it.
std::string nextKey(Console& console);

}  // namespace nova
