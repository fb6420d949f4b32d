// The real binary in a pseudo-terminal, measured as a player's terminal sees it: bytes on the
// wire per step of the title's credits line, the delay from a key to its echo, the start to
// the first complete title screen, peak memory, and CPU while scrolling and while waiting.
// Prints medians over several runs beside each goal; it passes or fails nothing.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_harness.h"

namespace {

using namespace nova::e2e;
using Clock = std::chrono::steady_clock;

constexpr int startRuns = 10;
constexpr int titleRuns = 3;
constexpr int entryRuns = 3;
constexpr int stepsSkipped = 100;
constexpr auto stepTime = 130ms;  // 1/8 s, which the clock's hundredths round up
constexpr int stepsCounted = 40;
constexpr int keysTimed = 50;
constexpr auto cpuWindow = 3s;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Seconds of CPU the process has used: from schedstat (nanoseconds) where the kernel keeps
// it, else utime + stime from stat (clock ticks).
double cpuSecondsOf(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::ifstream schedstat(dir + "/schedstat");
  double nanos = 0;
  if (schedstat >> nanos) return nanos / 1e9;
  std::ifstream stat(dir + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Percent of one core the game uses over `window`, its output read all the while.
double cpuPercentOver(PtySession& game, Clock::duration window) {
  const double cpuBefore = cpuSecondsOf(game.pid());
  const auto start = Clock::now();
  game.pump(std::chrono::duration_cast<Millis>(window));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return 100 * (cpuSecondsOf(game.pid()) - cpuBefore) / wall;
}

double peakMegabytesOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;  // kB
  }
  return 0;
}

// The title complete: its first row, the logo, the prompt, the credits band and the last cell.
const std::vector<Expected> completeTitle = {
    {2, 17, "Another release from", 15, 0},
    {17, 61, "Productions", 11, 0},
    {19, 31, "Press 'S' to", 11, 0},
    {21, 1, "[", 15, 1},
    {22, 78, "", anyColour, 1},
    {25, 80, "", anyColour, 0},
};

void quit(PtySession& game) {
  game.signal(SIGTERM);
  game.waitForExit();
}

struct Figures {
  std::vector<double> startMillis, peakMegabytes, firstFrameBytes, stepBytes, titleCpu, entryCpu, echoMillis;
};

void measureStarts(Figures& figures) {
  for (int run = 0; run < startRuns; ++run) {
    const auto start = Clock::now();
    PtySession game;
    if (!game.waitForCells(completeTitle)) continue;
    figures.startMillis.push_back(millisSince(start));
    figures.firstFrameBytes.push_back(static_cast<double>(game.bytesRead()));
    quit(game);
  }
}

// One title run: bytes per step and CPU over the steps counted, then the peak memory.
struct TitleRun {
  bool measured = false;
  double stepBytes = 0, cpuPercent = 0, peakMegabytes = 0;
};

TitleRun measureTitleRun(PtySession& game) {
  TitleRun run;
  const auto start = Clock::now();
  if (!game.waitForCells(completeTitle)) return run;
  // By the hundredth step the credits fill the whole band, as they do for most of the cycle.
  game.pump(std::chrono::duration_cast<Millis>(start + stepsSkipped * stepTime - Clock::now()));
  // A step moves the whole band by one character; wait for each change of it.
  auto nextStep = [&] {
    const std::string band = game.textAt(22, 3, 76);
    return game.waitUntil([&] { return game.textAt(22, 3, 76) != band; }, 2s);
  };
  if (!nextStep()) return run;
  const std::size_t bytesBefore = game.bytesRead();
  const double cpuBefore = cpuSecondsOf(game.pid());
  const auto counting = Clock::now();
  for (int step = 0; step < stepsCounted; ++step) {
    if (!nextStep()) return run;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - counting).count();
  run.stepBytes = static_cast<double>(game.bytesRead() - bytesBefore) / stepsCounted;
  run.cpuPercent = 100 * (cpuSecondsOf(game.pid()) - cpuBefore) / wall;
  run.peakMegabytes = peakMegabytesOf(game.pid());
  run.measured = true;
  return run;
}

// The runs side by side, each game read by a thread of its own: a step is 1/8 s, so waiting
// for the hundredth takes a while.
void measureTitle(Figures& figures) {
  std::vector<std::unique_ptr<PtySession>> games;
  for (int i = 0; i < titleRuns; ++i) games.push_back(std::make_unique<PtySession>());
  std::vector<TitleRun> runs(games.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < games.size(); ++i)
    threads.emplace_back([&, i] { runs[i] = measureTitleRun(*games[i]); });
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < games.size(); ++i) {
    quit(*games[i]);
    if (!runs[i].measured) continue;
    figures.stepBytes.push_back(runs[i].stepBytes);
    figures.titleCpu.push_back(runs[i].cpuPercent);
    figures.peakMegabytes.push_back(runs[i].peakMegabytes);
  }
}

void measureEntry(Figures& figures) {
  for (int run = 0; run < entryRuns; ++run) {
    PtySession game;
    if (!reachFirstEntry(game)) continue;
    game.pump(300ms);
    figures.entryCpu.push_back(cpuPercentOver(game, cpuWindow));
    // The entry starts at row 10, column 24, and has room for all the keys on that row.
    for (int i = 0; i < keysTimed; ++i) {
      const char key = static_cast<char>('0' + i % 10);
      const auto start = Clock::now();
      game.send(std::string(1, key));
      if (!game.waitUntil([&] { return game.charAt(10, 24 + i) == static_cast<char32_t>(key); }, 2s)) break;
      figures.echoMillis.push_back(millisSince(start));
    }
    figures.peakMegabytes.push_back(peakMegabytesOf(game.pid()));
    quit(game);
  }
}

void printRow(const char* what, const std::vector<double>& values, const char* format, const char* goal) {
  char figure[32];
  if (values.empty())
    std::snprintf(figure, sizeof figure, "n/a");
  else
    std::snprintf(figure, sizeof figure, format, median(values));
  std::printf("  %-46s %12s   %s\n", what, figure, goal);
}

}  // namespace

int main() {
  Figures figures;
  measureStarts(figures);
  measureTitle(figures);
  measureEntry(figures);

  std::printf("nova_pty_bench: %s on TERM=xterm-256color, 80x25 (medians)\n", NOVA_BINARY);
  std::printf("  %-46s %12s   %s\n", "measure", "median", "goal");
  printRow("start to the complete title screen", figures.startMillis, "%.1f ms", "under 20 ms");
  printRow("peak memory (VmHWM)", figures.peakMegabytes, "%.1f MB", "reported");
  printRow("bytes per step of the credits line (band full)", figures.stepBytes, "%.0f B", "at most 100 B");
  printRow("bytes of the first title frame (full redraw)", figures.firstFrameBytes, "%.0f B",
           "for comparison");
  printRow("key to its echo at an entry", figures.echoMillis, "%.2f ms", "under 2 ms");
  printRow("CPU while the title scrolls", figures.titleCpu, "%.2f %%", "under 1% of a core");
  printRow("CPU while an entry waits for a key", figures.entryCpu, "%.2f %%", "under 1% of a core");
  return 0;
}
