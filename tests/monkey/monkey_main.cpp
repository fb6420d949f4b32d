// The random-key player from the command line: nova_monkey [--seed N] [--keys N]. Without a
// seed it draws one and prints it; a failure prints the seed and key index to replay it, and
// writes the recording of the failing game to monkey-SEED.nvr (NOVA_MONKEY_RECORDING names
// another file), which novacaduceus --replay FILE --check replays on any machine.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "monkey/monkey_run.h"

int main(int argc, char** argv) {
  std::uint64_t seed = std::random_device{}();
  seed = seed << 32 | std::random_device{}();
  std::uint64_t keys = 1000000;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--keys") == 0 && hasValue) {
      keys = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: %s [--seed N] [--keys N]\n", argv[0]);
      return 2;
    }
  }
  std::printf("monkey: seed %llu, %llu keys\n", static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(keys));
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const nova::monkey::MonkeyReport report = nova::monkey::runMonkey(seed, keys);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s", report.summary().c_str());
  std::printf("monkey: %.0f keys/s (%.2f s)\n", static_cast<double>(report.stats.keys) / seconds, seconds);
  if (report.failure) {
    const char* named = std::getenv("NOVA_MONKEY_RECORDING");
    const std::string path = named ? named : "monkey-" + std::to_string(seed) + ".nvr";
    std::ofstream(path, std::ios::binary) << report.lastGameRecording;
    std::printf("monkey: the failing game is recorded in %s; replay it with: novacaduceus --replay %s --check\n",
                path.c_str(), path.c_str());
    return 1;
  }
  if (!report.reachedEverything()) {
    std::printf("monkey: not every screen was reached (seed %llu)\n", static_cast<unsigned long long>(seed));
    return 1;
  }
  return 0;
}
