// 10,000 whole missions in a row on one headless console, all waits included on the virtual
// clock: peak and current memory after 100, 1,000 and 10,000 missions, and missions per
// second (the median of ten blocks of 1,000).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "monkey/mission_soak.h"

namespace {

// A field of /proc/self/status in kB (VmHWM: peak resident set; VmRSS: resident now).
long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon makes the whole field name match, and stol skips the blanks before the number and
    // stops at the unit after it.
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  // Reached when the file can't be read or has no such field, so the table shows -1 instead of a
  // size.
  return -1;
}

}  // namespace

int main() {
  using Clock = std::chrono::steady_clock;
  constexpr std::uint64_t seed = 1994;
  constexpr std::uint64_t block = 1000;
  // Running totals in ascending order, not separate runs: the same console goes on from one to the
  // next.
  constexpr std::uint64_t checkpoints[] = {100, 1000, 10000};

  nova::monkey::MissionSoak soak(seed);
  std::vector<double> blockRates;
  double blockSeconds = 0;
  std::printf("soak: whole missions on one headless console (seed %llu)\n",
              static_cast<unsigned long long>(seed));
  std::printf("soak: %9s %10s %10s\n", "missions", "VmHWM kB", "VmRSS kB");
  for (std::uint64_t target : checkpoints) {
    while (soak.missions() < target) {
      // Stops at whichever comes first, the checkpoint or the end of the block: 100 missions, then
      // 900, then 1,000 at a time.
      const std::uint64_t step = std::min(target - soak.missions(), block - soak.missions() % block);
      const auto start = Clock::now();
      // Only the play is timed, so reading /proc and printing stay out of the rates.
      soak.play(step);
      blockSeconds += std::chrono::duration<double>(Clock::now() - start).count();
      // The time carries over a checkpoint inside a block, so the first rate covers the 100 and
      // the 900 together.
      if (soak.missions() % block == 0) {
        blockRates.push_back(static_cast<double>(block) / blockSeconds);
        blockSeconds = 0;
      }
    }
    std::printf("soak: %9llu %10ld %10ld\n", static_cast<unsigned long long>(soak.missions()),
                statusKilobytes("VmHWM"), statusKilobytes("VmRSS"));
  }
  std::vector<double> sorted = blockRates;
  std::sort(sorted.begin(), sorted.end());
  // Needs at least one full block; with ten rates this takes index 5, the upper of the middle two.
  const double median = sorted[sorted.size() / 2];
  std::printf(
      "soak: %.0f missions/s (%.0f us each), median of %zu blocks of %llu; slowest %.0f, fastest %.0f\n",
      median, 1e6 / median, sorted.size(), static_cast<unsigned long long>(block), sorted.front(),
      sorted.back());
  using nova::ScreenId;
  std::printf("soak: outcomes");
  for (ScreenId id : {ScreenId::Destruction, ScreenId::Drift, ScreenId::Orbit, ScreenId::Crater,
                      ScreenId::ShootingStar, ScreenId::Landed}) {
    // The temporary string lives until printf returns, which keeps its c_str() valid.
    std::printf(" %s=%llu", std::string(nova::screenName(id)).c_str(),
                static_cast<unsigned long long>(soak.visits(id)));
  }
  std::printf(", late or dead on arrival=%llu; %.1f virtual hours\n",
              static_cast<unsigned long long>(soak.visits(ScreenId::Arrival) - soak.visits(ScreenId::Orbit)),
              soak.virtualSeconds() / 3600);
  return 0;
}
