/*
 * Queues the typed answers first, then steps the dispatcher until it leaves the mission. path is
 * never emptied, so the stage limit counts all calls of play on one driver together.
 */
#include "support/mission_driver.h"

namespace nova::test {

namespace {
// More stages than any mission has: a driver past it is going round in circles.
constexpr std::size_t maxStages = 20;
}

MissionDriver::MissionDriver(std::int64_t startMicrosOfDay, const MissionEntries& e) : h(startMicrosOfDay) {
  h.terminal.typeWhenShown("To Engines ?", entry(e.engines));
  h.terminal.typeWhenShown("To Life Support ?", entry(e.lifeSupport));
  h.terminal.typeWhenShown("To Sheilds ?", entry(e.shields));
  h.terminal.typeWhenShown("boosters?", entry(e.boosters));
  h.terminal.typeWhenShown("sheild?", entry(e.heatShield));
}

ScreenId MissionDriver::play(const std::string& key) {
  h.terminal.typeWhenShown("Press any key for another game", {key});
  ScreenId id = ScreenId::Distribution;
  // The menu and the farewell screen end the loop before they are pushed, so path holds neither.
  while (id != ScreenId::Menu && id != ScreenId::Farewell && path.size() < maxStages) {
    path.push_back(id);
    id = flow.step(id);
  }
  return id;
}

}  // namespace nova::test
