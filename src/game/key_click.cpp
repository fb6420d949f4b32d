/*
 * Asks the console for three falling tones, 1.5 clock ticks of sound in all.
 */
#include "game/key_click.h"

#include "console/console.h"

namespace nova {

namespace {
constexpr float clickTicks = 0.5f;
}  // namespace

void keyClick(Console& console) {
  console.tone(300, clickTicks);
  console.tone(250, clickTicks);
  console.tone(200, clickTicks);
}

}  // namespace nova
