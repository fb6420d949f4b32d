#include "game/waits.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/single.h"
#include "game/key_click.h"

namespace nova {

namespace {
constexpr Extended secondsPerDay = 86400;
}  // namespace

void waitSince(Console& console, float mark, float seconds) {
  for (;;) {
    Extended now = console.clock();
    if (now < mark) now += secondsPerDay;
    const Extended left = seconds - (now - mark);
    if (left <= 0) return;
    console.idle(static_cast<float>(left));
  }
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
