// The calls from the browser's doors into the page, made by src/platform/web/library.js (linked into
// the page's script). Times cross as doubles: the page's numbers. The waits suspend the game
// (Asyncify) and hand the browser back its event loop until they are over.
#pragma once

#include <cstdint>

extern "C" {
// WebTerminal::present: `count` changed cells, two words each (see web_terminal.cpp), the
// border colour, the cursor's place (1-based) and shape (0 hidden, 1 overwrite, 2 insert).
void novaJsPresent(const std::uint32_t* cells, int count, int border, int cursorRow, int cursorCol,
                   int cursorShape);
// WebTerminal's construction: the 16 PC colours as 0xRRGGBB.
void novaJsPalette(const std::uint32_t* colours);
// WebTerminal::wait: until a key arrives or `millis` have passed.
void novaJsWait(double millis);
// WebTerminal::bell.
void novaJsBell();
// An allocation has failed: the fault that follows is the module running out of memory.
void novaJsOutOfMemory();
// WebTerminal::expect: what the game waits for from now on (page_codes.h: nothing, any key,
// Space, the keys the screen names, an entry).
void novaJsExpect(int what);
// WebClock: milliseconds since local midnight; the monotonic timeline in microseconds; a
// sleep of `millis` that no key cuts short.
double novaJsMillisOfDay();
double novaJsMonotonicMicros();
void novaJsSleep(double millis);
// A replay's place (web_main.cpp's novaReplay), whenever it changes and ten times a second
// while it waits: its position and length in milliseconds, its speed, whether it is paused.
void novaJsReplayState(double positionMillis, double lengthMillis, double speed, int paused);
// WebSpeaker.
void novaJsPlay(int frequency, double startMicros, double durationMicros);
void novaJsStop();
}
