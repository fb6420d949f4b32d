/*
 * Rests the timed waits on waitSince and the key waits on nextKey; those two loops never call
 * expect, so waitSeconds and waitForKey do so first.
 */
#include "game/waits.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/time_of_day.h"
#include "game/key_click.h"

namespace nova {

void waitSince(Console& console, float mark, float seconds) {
  while (elapsedSince(mark, console.clock()) < seconds) console.idle(mark, seconds);
}

void waitSeconds(Console& console, float seconds) {
  console.expect(KeyWait::Nothing);
  waitSince(console, console.clock(), seconds);
}

void waitHalfSecond(Console& console) { waitSeconds(console, 0.5f); }

std::string nextKey(Console& console) {
  std::string key;
  while ((key = console.pollKey()).empty()) console.idleUntilKey();
  return key;
}

bool waitForKey(Console& console) {
  console.expect(KeyWait::AnyKey);
  if (keys::isEscape(nextKey(console))) return true;
  keyClick(console);
  return false;
}

}  // namespace nova
