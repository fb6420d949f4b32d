// Whole missions on the headless console: all waits included, on the virtual clock.
#include <benchmark/benchmark.h>

#include "flow/screen_flow.h"
#include "support/headless.h"

namespace {

using namespace nova;

void BM_WholeMission(benchmark::State& state) {
  // At noon this mission lands with the door open: every stage and every wait is played.
  const std::int64_t start = 12LL * 3600 * 1000000;
  for (auto _ : state) {
    test::Headless h(start);
    ScreenFlow flow(h.console);
    h.terminal.typeWhenShown("To Engines ?", test::entry("200"));
    h.terminal.typeWhenShown("To Life Support ?", test::entry("50"));
    h.terminal.typeWhenShown("To Sheilds ?", test::entry("150"));
    h.terminal.typeWhenShown("boosters?", test::entry("96"));
    h.terminal.typeWhenShown("sheild?", test::entry("97"));
    h.terminal.typeWhenShown("Press any key for another game", {"x"});
    ScreenId id = ScreenId::Distribution;
    int stages = 0;
    while (id != ScreenId::Menu && id != ScreenId::Farewell && stages++ < 20) id = flow.step(id);
    benchmark::DoNotOptimize(id);
  }
  state.counters["missions_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeMission)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
