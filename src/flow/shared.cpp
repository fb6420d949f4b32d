#include "flow/shared.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/single.h"

namespace nova {

namespace {
constexpr float clickTicks = 0.5f;
constexpr Extended secondsPerDay = 86400;
}  // namespace

void keyClick(Console& console) {
  console.tone(300, clickTicks);
  console.tone(250, clickTicks);
  console.tone(200, clickTicks);
}

void waitSeconds(Console& console, float seconds) {
  const float start = console.clock();
  for (;;) {
    Extended now = console.clock();
    if (now < start) now += secondsPerDay;
    if (now - start >= seconds) return;
    console.idle();
  }
}

void waitHalfSecond(Console& console) { waitSeconds(console, 0.5f); }

bool waitForKey(Console& console) {
  std::string key;
  while ((key = console.pollKey()).empty()) console.idle();
  if (keys::isEscape(key)) return true;
  keyClick(console);
  return false;
}

void drawMissionHeader(Console& console) {
  console.setColor(15);
  console.locate(2, 34);
  console.printLine("Novacaduceus");
  console.setColor(11);
  console.locate(3, 34);
  console.printLine("~~~~~~~~~~~~");
}

}  // namespace nova
