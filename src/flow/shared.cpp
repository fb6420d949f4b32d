/*
 * Gives the screens their tones, waits and heading, all through the Console passed in and with no
 * state kept here. The timed waits end in waitSince and the key waits in nextKey; both loop around
 * console.idle, so an early wake only starts another pass.
 */
#include "flow/shared.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/single.h"
#include "game/palette.h"

namespace nova {

using namespace palette;

namespace {
constexpr float clickTicks = 0.5f;
constexpr Extended secondsPerDay = 86400;
}  // namespace

void keyClick(Console& console) {
  console.tone(300, clickTicks);
  console.tone(250, clickTicks);
  console.tone(200, clickTicks);
}

void waitSince(Console& console, float mark, float seconds) {
  for (;;) {
    Extended now = console.clock();
    // A reading below the mark means midnight has passed: from a mark of 86399.75, a reading of
    // 0.25 becomes 86400.25, which is 0.5 s elapsed.
    if (now < mark) now += secondsPerDay;
    const Extended left = seconds - (now - mark);
    if (left <= 0) return;
    console.idle(static_cast<float>(left));
  }
}

void waitSeconds(Console& console, float seconds) { waitSince(console, console.clock(), seconds); }

void waitHalfSecond(Console& console) { waitSeconds(console, 0.5f); }

std::string nextKey(Console& console) {
  std::string key;
  while ((key = console.pollKey()).empty()) console.idle(Console::untilKey);
  return key;
}

bool waitForKey(Console& console) {
  if (keys::isEscape(nextKey(console))) return true;
  keyClick(console);
  return false;
}

void drawMissionHeader(Console& console) {
  console.setColor(white);
  console.locate(2, 34);
  console.printLine("Novacaduceus");
  console.setColor(lightCyan);
  console.locate(3, 34);
  console.printLine("~~~~~~~~~~~~");
}

}  // namespace nova
