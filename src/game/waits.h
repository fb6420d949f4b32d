// The game's waits: busy waits on the time-of-day clock, and waits for a key. Each re-reads
// the clock or polls in its loop, as a busy wait does; Console::idle lets the process sleep.
#pragma once

#include <string>

namespace nova {

class Console;

// A pause: reads the clock until `seconds` have elapsed; a wait across midnight lasts as long as
// any other. It takes no key.
void waitSeconds(Console& console, float seconds);
void waitHalfSecond(Console& console);
// The same wait from a start mark taken earlier, as a step of a key loop: it leaves what the
// game waits for as the loop said it.
void waitSince(Console& console, float mark, float seconds);
// Polls until any key comes: true for Esc (no click); otherwise a click and false.
bool waitForKey(Console& console);
// Polls until a key comes and returns it; the caller has said what it waits for.
std::string nextKey(Console& console);

}  // namespace nova
