// What opening the sound adds to start-up: the speaker factory from the setting to a running
// device, and closing it again. The drivers are SDL's own, so it runs on any machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/speaker_choice.h"

namespace {

void openSpeaker(benchmark::State& state, const char* driver) {
  const std::string diskFile = "/tmp/nova_audio_open_bench_" + std::to_string(getpid()) + ".raw";
  if (driver != nullptr) {
    setenv("SDL_AUDIODRIVER", driver, 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
  for (auto _ : state) {
    auto speaker = nova::makeSpeaker(nova::SoundSetting::On, [] {});
    benchmark::DoNotOptimize(speaker.get());
    state.PauseTiming();
    speaker.reset();
    state.ResumeTiming();
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  std::remove(diskFile.c_str());
}

void BM_OpenSpeakerDummyDriver(benchmark::State& state) { openSpeaker(state, "dummy"); }
void BM_OpenSpeakerDiskDriver(benchmark::State& state) { openSpeaker(state, "disk"); }
// A driver that is not there: the cost of falling back to silence.
void BM_OpenSpeakerMissingDriver(benchmark::State& state) { openSpeaker(state, "no-such-driver"); }
// What this machine's own sound setup costs (PipeWire, PulseAudio or ALSA, or none of them).
void BM_OpenSpeakerSystemDefault(benchmark::State& state) { openSpeaker(state, nullptr); }

// Closing a device waits for its audio thread, so a fixed count keeps the run short.
BENCHMARK(BM_OpenSpeakerDummyDriver)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);
BENCHMARK(BM_OpenSpeakerDiskDriver)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);
BENCHMARK(BM_OpenSpeakerMissingDriver)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);
BENCHMARK(BM_OpenSpeakerSystemDefault)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);

}  // namespace
