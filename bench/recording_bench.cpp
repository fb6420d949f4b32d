// What recording costs the game: one whole mission on the headless console, through the bare
// doors and through the recording doors (into memory), played the same way.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "replay/recorder.h"
#include "support/headless.h"

namespace {

using namespace nova;

// From the distribution to the menu, as MissionDriver plays it; the bytes recorded, or 0.
std::size_t playMission(bool recorded) {
  test::Headless h(12LL * 3600 * 1000000);
  std::string bytes;
  replay::Recorder recorder(
      replay::Header{},
      [&bytes](std::string_view b) {
        bytes += b;
        return true;
      },
      h.clock);
  replay::RecordingClock clock(h.clock, recorder);
  replay::RecordingTerminal terminal(h.terminal, recorder);
  Console console(recorded ? static_cast<Terminal&>(terminal) : h.terminal,
                  recorded ? static_cast<Clock&>(clock) : h.clock, h.speaker);
  ScreenFlow flow(console);
  for (const auto& [prompt, amount] : {std::pair{"To Engines ?", "200"},
                                       {"To Life Support ?", "50"},
                                       {"To Sheilds ?", "150"},
                                       {"boosters?", "96"},
                                       {"sheild?", "97"}})
    h.terminal.typeWhenShown(prompt, test::entry(amount));
  h.terminal.typeWhenShown("Press any key for another game", {"x"});
  ScreenId id = ScreenId::Distribution;
  for (int stages = 0; id != ScreenId::Menu && stages < 20; ++stages) id = flow.step(id);
  recorder.flush();
  return bytes.size();
}

void BM_MissionBareDoors(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(playMission(false));
}
BENCHMARK(BM_MissionBareDoors)->Unit(benchmark::kMicrosecond);

void BM_MissionRecorded(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) bytes = playMission(true);
  state.counters["bytes_recorded"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MissionRecorded)->Unit(benchmark::kMicrosecond);

}  // namespace
