// CPU spent while the game waits: a key wait and a timed wait on the real clock, with
// idle() sleeping in poll() on an input that never speaks, against a plain busy loop.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "console/console.h"
#include "game/waits.h"
#include "platform/silent_speaker.h"
#include "platform/system_clock.h"

namespace {

using namespace nova;

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double wallSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Waits on a pipe the way the real terminal waits on its input; nothing ever arrives
// unless `keyAfter` seconds pass, when one key is delivered.
class QuietTerminal : public Terminal {
 public:
  explicit QuietTerminal(double keyAfter = -1) : keyAt_(keyAfter < 0 ? -1 : wallSeconds() + keyAfter) {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~QuietTerminal() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  void present(const Screen&, CursorShape) override {}
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override {
    pollfd p{fds_[0], POLLIN, 0};
    // Without a deadline the wait ends with the one key, when it comes.
    if (timeoutMicros < 0 && keyAt_ > 0)
      timeoutMicros = std::max<std::int64_t>(0, static_cast<std::int64_t>((keyAt_ - wallSeconds()) * 1e6));
    poll(&p, 1, timeoutMicros < 0 ? -1 : static_cast<int>((timeoutMicros + 999) / 1000));
    if (keyAt_ > 0 && wallSeconds() >= keyAt_) {
      keys.push_back("x");
      keyAt_ = -1;
    }
    return {};
  }
  void bell() override {}
  void expect(KeyWait /*what*/) override {}

 private:
  int fds_[2];
  double keyAt_;
};

void report(benchmark::State& state, double cpu, double wall) {
  state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
}

void BM_WaitSecondsIdle(benchmark::State& state) {
  for (auto _ : state) {
    SystemClock clock;
    SilentSpeaker speaker;
    QuietTerminal terminal;
    Console console(terminal, clock, speaker);
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    waitSeconds(console, 2);
    report(state, cpuSeconds() - cpu0, wallSeconds() - wall0);
  }
}
BENCHMARK(BM_WaitSecondsIdle)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

void BM_WaitForKeyIdle(benchmark::State& state) {
  for (auto _ : state) {
    SystemClock clock;
    SilentSpeaker speaker;
    QuietTerminal terminal(2.0);
    Console console(terminal, clock, speaker);
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    benchmark::DoNotOptimize(nextKey(console));
    report(state, cpuSeconds() - cpu0, wallSeconds() - wall0);
  }
}
BENCHMARK(BM_WaitForKeyIdle)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

// The same wait as a plain busy loop that never sleeps: what idle() saves.
void BM_WaitSecondsBusyLoop(benchmark::State& state) {
  for (auto _ : state) {
    SystemClock clock;
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    const std::int32_t start = clock.hundredthsOfDay();
    while (clock.hundredthsOfDay() - start < 100) benchmark::ClobberMemory();
    report(state, cpuSeconds() - cpu0, wallSeconds() - wall0);
  }
}
BENCHMARK(BM_WaitSecondsBusyLoop)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

}  // namespace
