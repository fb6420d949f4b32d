// Whole missions on the headless console: all waits included, on the virtual clock.
#include <benchmark/benchmark.h>

#include "support/mission_driver.h"

namespace {

using namespace nova;

void BM_WholeMission(benchmark::State& state) {
  // At noon this mission lands with the door open: every stage and every wait is played.
  const std::int64_t start = 12LL * 3600 * 1000000;
  for (auto _ : state) {
    test::MissionDriver mission(start, {"200", "50", "150", "96", "97"});
    if (mission.play() != ScreenId::Menu) {
      state.SkipWithError("the mission did not end back at the menu");
      break;
    }
  }
  state.counters["missions_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeMission)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
