// The real binary in a pseudo-terminal, measured as a player's terminal sees it: bytes on the
// wire per step of the title's credits line, the delay from a key to its echo, the start to
// the first complete title screen, peak memory, wake-ups, and CPU while scrolling and while
// waiting. Each figure stands beside its anchor from the same run: a plain ncurses program
// drawing the same title (bench/bare; with --marquee stepping its credits line, with --echo
// echoing keys at the game's first entry), run in turn or side by side with the game, and for
// the echo with --record, the same game without it.
// Prints medians over several runs beside each goal; it passes or fails nothing.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_harness.h"

// The program the harness starts: its NOVA_BINARY, in this build.
namespace nova::e2e {
const char* benchProgram = NOVA_GAME;
}  // namespace nova::e2e

namespace {
// The game measured: this build's, or another build's named by NOVA_PTY_BENCH_GAME (to hold
// two versions against the same plain program).
const char* gamePath() {
  const char* other = std::getenv("NOVA_PTY_BENCH_GAME");
  return other != nullptr && *other != '\0' ? other : NOVA_GAME;
}
// Arguments for the game measured, separated by blanks: NOVA_PTY_BENCH_ARGS="--record FILE"
// measures a game being recorded.
std::vector<std::string> gameArgs() {
  std::vector<std::string> args;
  std::istringstream words(std::getenv("NOVA_PTY_BENCH_ARGS") ? std::getenv("NOVA_PTY_BENCH_ARGS") : "");
  for (std::string word; words >> word;) args.push_back(word);
  return args;
}
}  // namespace

namespace {

using namespace nova::e2e;
using Clock = std::chrono::steady_clock;

constexpr int startRuns = 20;
constexpr int titleRuns = 3;
constexpr int entryRuns = 5;
constexpr int stepsSkipped = 100;
constexpr auto stepTime = 130ms;  // 1/8 s, which the clock's hundredths round up
constexpr int stepsCounted = 40;
constexpr int keysTimed = 50;
constexpr auto cpuWindow = 3s;
constexpr auto keyWaitWindow = 20s;

// What is started: the game as a player has it (sound on, the default), the same with SDL's
// dummy audio driver (a device that always opens), the game silenced as the end-to-end tests
// run it, and the plain ncurses program (with --marquee it steps the credits, with --echo it
// echoes keys).
struct Program {
  const char* path;
  PtyOptions options;
};
const Program game{gamePath(), {.env = {"NOVACADUCEUS_SOUND"}, .args = gameArgs()}};
const Program gameDummyAudio{gamePath(),
                             {.env = {"NOVACADUCEUS_SOUND", "SDL_AUDIODRIVER=dummy"}, .args = gameArgs()}};
const Program silentGame{gamePath(), {.args = gameArgs()}};
const Program plainTitle{NOVA_PLAIN_TITLE, {}};
const Program plainMarquee{NOVA_PLAIN_TITLE, {.args = {"--marquee"}}};
const Program plainEcho{NOVA_PLAIN_TITLE, {.args = {"--echo"}}};

// The silent game recording into a file of its own, taken away again afterwards.
struct RecordedGame {
  explicit RecordedGame(int run)
      : path("/tmp/nova_pty_bench_" + std::to_string(getpid()) + "_" + std::to_string(run) + ".nvr"),
        program(silentGame) {
    program.options.args.insert(program.options.args.end(), {"--record", path});
  }
  ~RecordedGame() { std::remove(path.c_str()); }
  RecordedGame(const RecordedGame&) = delete;
  RecordedGame& operator=(const RecordedGame&) = delete;
  std::string path;
  Program program;
};

std::unique_ptr<PtySession> start(const Program& program) {
  benchProgram = program.path;
  return std::make_unique<PtySession>(program.options);
}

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

// Whether the audio library is among what the process has mapped.
bool audioLoaded(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("libSDL2") != std::string::npos) return true;
  }
  return false;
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

void quit(PtySession& session) {
  session.signal(SIGTERM);
  session.waitForExit();
}

// Figures of one program, a value per run.
struct Runs {
  std::vector<double> startMillis, firstFrameBytes, stepBytes, cpuPercent, peakMegabytes, wakeUpsPerSecond;
};

struct Figures {
  Runs game, silentGame, plain;
  std::vector<double> entryCpu, entryPeakMegabytes;
  // Key to echo at the first entry, a value per key: the silent game, the same recording,
  // the plain echo loop.
  std::vector<double> echoMillis, recordedEchoMillis, plainEchoMillis;
  // Wake-ups over keyWaitWindow at a wait for any key: the game silent, with sound on the
  // system's default device and on SDL's dummy and disk drivers at the instructions, the plain
  // program blocked in getch at its title.
  std::vector<double> keyWaitWakeUps, keyWaitWakeUpsWithSound, keyWaitWakeUpsDummyAudio,
      keyWaitWakeUpsDiskAudio, plainWakeUps;
  // Whether the audio device stayed open (its thread there) through the window, on each driver.
  bool dummyDeviceOpen = false, diskDeviceOpen = false;
  int audioAtTitle = 0, audioAfterKey = 0, audioChecks = 0;
  bool sameTitle = false;
  std::string titleDifference;
};

void measureStart(const Program& program, Runs& runs) {
  const auto started = Clock::now();
  const auto session = start(program);
  if (!session->waitForCells(completeTitle)) return;
  runs.startMillis.push_back(millisSince(started));
  runs.firstFrameBytes.push_back(static_cast<double>(session->bytesRead()));
  quit(*session);
}

// The three programs in turn, in a different order every run, so that whatever else the
// machine is doing weighs on each alike.
void measureStarts(Figures& figures) {
  const std::pair<const Program*, Runs*> programs[] = {
      {&game, &figures.game}, {&silentGame, &figures.silentGame}, {&plainTitle, &figures.plain}};
  for (int run = 0; run < startRuns; ++run) {
    for (int i = 0; i < 3; ++i) {
      const auto& [program, runs] = programs[(run + i) % 3];
      measureStart(*program, *runs);
    }
  }
}

// The plain title shows what the game's first frame shows, every cell and colour, or the
// comparison would not be one.
void compareTitles(Figures& figures) {
  const auto gameTitle = start(game);
  const auto plain = start(plainTitle);
  if (!gameTitle->waitForCells(completeTitle) || !plain->waitForCells(completeTitle)) return;
  gameTitle->pump(50ms);
  plain->pump(50ms);
  figures.sameTitle = true;
  for (int row = 1; row <= 25 && figures.sameTitle; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool blank = gameTitle->charAt(row, col) == U' ' || gameTitle->charAt(row, col) == 0;
      const bool same = gameTitle->charAt(row, col) == plain->charAt(row, col) ||
                        (blank && (plain->charAt(row, col) == U' ' || plain->charAt(row, col) == 0));
      if (!same || gameTitle->backgroundAt(row, col) != plain->backgroundAt(row, col) ||
          (!blank && gameTitle->foregroundAt(row, col) != plain->foregroundAt(row, col))) {
        figures.sameTitle = false;
        figures.titleDifference = "row " + std::to_string(row) + ", column " + std::to_string(col);
        break;
      }
    }
  }
  quit(*gameTitle);
  quit(*plain);
}

// One title run: bytes per step, CPU and wake-ups over the steps counted, then the peak memory.
struct TitleRun {
  bool measured = false;
  double stepBytes = 0, cpuPercent = 0, peakMegabytes = 0, wakeUpsPerSecond = 0;
  bool audioAtTitle = false;
};

TitleRun measureTitleRun(PtySession& session) {
  TitleRun run;
  const auto start = Clock::now();
  if (!session.waitForCells(completeTitle)) return run;
  // By the hundredth step the credits fill the whole band, as they do for most of the cycle.
  session.pump(std::chrono::duration_cast<Millis>(start + stepsSkipped * stepTime - Clock::now()));
  // A step moves the whole band by one character; wait for each change of it.
  auto nextStep = [&] {
    const std::string band = session.textAt(22, 3, 76);
    return session.waitUntil([&] { return session.textAt(22, 3, 76) != band; }, 2s);
  };
  if (!nextStep()) return run;
  const std::size_t bytesBefore = session.bytesRead();
  const double cpuBefore = cpuSecondsOf(session.pid());
  const long long wakeUpsBefore = wakeUpsOf(session.pid());
  const auto counting = Clock::now();
  for (int step = 0; step < stepsCounted; ++step) {
    if (!nextStep()) return run;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - counting).count();
  run.stepBytes = static_cast<double>(session.bytesRead() - bytesBefore) / stepsCounted;
  run.cpuPercent = 100 * (cpuSecondsOf(session.pid()) - cpuBefore) / wall;
  run.wakeUpsPerSecond = static_cast<double>(wakeUpsOf(session.pid()) - wakeUpsBefore) / wall;
  run.peakMegabytes = peakMegabytesOf(session.pid());
  run.audioAtTitle = audioLoaded(session.pid());
  run.measured = true;
  return run;
}

// The runs side by side, the game's and the plain program's, each read by a thread of its own:
// a step is 1/8 s, so waiting for the hundredth takes a while.
void measureTitles(Figures& figures) {
  std::vector<std::unique_ptr<PtySession>> sessions;
  for (int i = 0; i < titleRuns; ++i) {
    sessions.push_back(start(game));
    sessions.push_back(start(plainMarquee));
  }
  std::vector<TitleRun> runs(sessions.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < sessions.size(); ++i)
    threads.emplace_back([&, i] { runs[i] = measureTitleRun(*sessions[i]); });
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const bool isGame = i % 2 == 0;
    if (isGame && runs[i].measured) {
      // The first key opens the audio device in the background: by the menu it is loaded.
      ++figures.audioChecks;
      if (runs[i].audioAtTitle) ++figures.audioAtTitle;
      sessions[i]->send("s");
      if (sessions[i]->waitForText("Instructions (Y/N) ?")) {
        sessions[i]->pump(300ms);
        if (audioLoaded(sessions[i]->pid())) ++figures.audioAfterKey;
      }
    }
    quit(*sessions[i]);
    if (!runs[i].measured) continue;
    Runs& into = isGame ? figures.game : figures.plain;
    into.stepBytes.push_back(runs[i].stepBytes);
    into.cpuPercent.push_back(runs[i].cpuPercent);
    into.peakMegabytes.push_back(runs[i].peakMegabytes);
    into.wakeUpsPerSecond.push_back(runs[i].wakeUpsPerSecond);
  }
}

// The game, the same game recording, and the plain echo loop, each at its first entry; the keys
// go to the three in turn, key by key, so that whatever else the machine does weighs on each alike.
void measureEntry(Figures& figures) {
  for (int run = 0; run < entryRuns; ++run) {
    const RecordedGame recorded(run);
    struct Echoing {
      std::unique_ptr<PtySession> session;
      std::vector<double>* into;
      bool ready = false;
    };
    Echoing echoing[] = {{start(silentGame), &figures.echoMillis},
                         {start(recorded.program), &figures.recordedEchoMillis},
                         {start(plainEcho), &figures.plainEchoMillis}};
    for (int i = 0; i < 2; ++i) echoing[i].ready = reachFirstEntry(*echoing[i].session);
    echoing[2].ready = echoing[2].session->waitForText("To Engines ?");
    for (Echoing& e : echoing) e.session->pump(300ms);
    if (echoing[0].ready) figures.entryCpu.push_back(cpuPercentOver(*echoing[0].session, cpuWindow));
    // The entry starts at row 10, column 24, and has room for all the keys on that row.
    for (int i = 0; i < keysTimed; ++i) {
      const char key = static_cast<char>('0' + i % 10);
      for (int turn = 0; turn < 3; ++turn) {
        Echoing& e = echoing[(i + turn + run) % 3];
        if (!e.ready) continue;
        PtySession& session = *e.session;
        const auto started = Clock::now();
        session.send(std::string(1, key));
        e.ready =
            session.waitUntil([&] { return session.charAt(10, 24 + i) == static_cast<char32_t>(key); }, 2s);
        if (e.ready) e.into->push_back(millisSince(started));
      }
    }
    figures.entryPeakMegabytes.push_back(peakMegabytesOf(echoing[0].session->pid()));
    for (Echoing& e : echoing) quit(*e.session);
  }
}

// The game at the instructions' "Press any key", the plain title at its getch, all at once:
// each is left alone for the window, its output read all the while, its wake-ups counted.
void measureKeyWaits(Figures& figures) {
  struct Waiting {
    const Program* program;
    std::vector<double>* into;
    bool* deviceOpen;
    std::unique_ptr<PtySession> session;
    double wakeUps = -1;
  };
  const std::string diskFile = "/tmp/nova_pty_bench_" + std::to_string(getpid()) + ".raw";
  Program gameDiskAudio = gameDummyAudio;
  gameDiskAudio.options.env = {"NOVACADUCEUS_SOUND", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + diskFile};
  std::vector<Waiting> waiting;
  waiting.push_back({&silentGame, &figures.keyWaitWakeUps, nullptr, nullptr});
  waiting.push_back({&game, &figures.keyWaitWakeUpsWithSound, nullptr, nullptr});
  waiting.push_back({&gameDummyAudio, &figures.keyWaitWakeUpsDummyAudio, &figures.dummyDeviceOpen, nullptr});
  waiting.push_back({&gameDiskAudio, &figures.keyWaitWakeUpsDiskAudio, &figures.diskDeviceOpen, nullptr});
  waiting.push_back({&plainTitle, &figures.plainWakeUps, nullptr, nullptr});
  for (Waiting& w : waiting) w.session = start(*w.program);
  std::vector<std::thread> threads;
  for (Waiting& w : waiting) {
    threads.emplace_back([&w] {
      PtySession& session = *w.session;
      if (!session.waitForCells(completeTitle)) return;
      if (w.program != &plainTitle) {
        session.send("s");
        if (!session.waitForText("Instructions (Y/N) ?")) return;
        session.send("y");
        if (!session.waitForText("Press any key to play")) return;
      }
      session.pump(500ms);  // the click's tones and the last frame
      const long long before = wakeUpsOf(session.pid());
      session.pump(std::chrono::duration_cast<Millis>(keyWaitWindow));
      const long long after = wakeUpsOf(session.pid());
      if (before >= 0 && after >= before) w.wakeUps = static_cast<double>(after - before);
      if (w.deviceOpen != nullptr) *w.deviceOpen = threadsOf(session.pid()) >= 2;
    });
  }
  for (auto& thread : threads) thread.join();
  for (Waiting& w : waiting) {
    if (w.wakeUps >= 0) w.into->push_back(w.wakeUps);
    quit(*w.session);
  }
  std::remove(diskFile.c_str());
}

// The middle half of the values, from the first quartile to the third.
std::string quartiles(std::vector<double> values, const char* format) {
  if (values.empty()) return "n/a";
  std::sort(values.begin(), values.end());
  const auto shown = [format](double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return std::string(text);
  };
  return shown(values[values.size() / 4]) + " to " + shown(values[values.size() * 3 / 4]);
}

std::string formatted(const std::vector<double>& values, const char* format) {
  if (values.empty()) return "n/a";
  char figure[32];
  std::snprintf(figure, sizeof figure, format, median(values));
  return figure;
}

void printRow(const char* what, const std::vector<double>& values, const char* format, const char* goal) {
  std::printf("  %-46s %12s   %s\n", what, formatted(values, format).c_str(), goal);
}

// The game's median, the plain program's and their ratio.
void printPair(const char* what, const std::vector<double>& game, const std::vector<double>& plain,
               const char* format, const char* goal) {
  std::string ratio = "n/a";
  if (!game.empty() && !plain.empty() && median(plain) > 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2fx", median(game) / median(plain));
    ratio = text;
  }
  std::printf("  %-46s %12s %14s %7s   %s\n", what, formatted(game, format).c_str(),
              formatted(plain, format).c_str(), ratio.c_str(), goal);
}

}  // namespace

int main() {
  Figures figures;
  compareTitles(figures);
  measureStarts(figures);
  measureTitles(figures);
  measureEntry(figures);
  measureKeyWaits(figures);

  std::printf("nova_pty_bench: %s on TERM=xterm-256color, 80x25 (medians)\n", gamePath());
  std::printf("  beside %s, a plain ncurses program drawing the same title: %s\n", NOVA_PLAIN_TITLE,
              figures.sameTitle ? "every cell the same"
                                : ("NOT THE SAME TITLE, first at " + figures.titleDifference).c_str());
  std::printf("  %-46s %12s %14s %7s   %s\n", "at the title", "game", "plain ncurses", "ratio", "goal");
  printPair("start to the complete title screen", figures.game.startMillis, figures.plain.startMillis,
            "%.2f ms", "game within 1.5x");
  printPair("bytes per step of the credits line (band full)", figures.game.stepBytes, figures.plain.stepBytes,
            "%.0f B", "game at most plain");
  printPair("bytes of the first title frame (full redraw)", figures.game.firstFrameBytes,
            figures.plain.firstFrameBytes, "%.0f B", "for comparison");
  printPair("peak memory at the title (VmHWM)", figures.game.peakMegabytes, figures.plain.peakMegabytes,
            "%.2f MB", "at most 1.25x");
  printPair("CPU while the title scrolls", figures.game.cpuPercent, figures.plain.cpuPercent, "%.2f %%",
            "under 1% of a core");
  printPair("wake-ups a second while the title scrolls", figures.game.wakeUpsPerSecond,
            figures.plain.wakeUpsPerSecond, "%.2f", "at most 1.05x");
  std::printf("  game with NOVACADUCEUS_SOUND=off: start %s\n",
              formatted(figures.silentGame.startMillis, "%.2f ms").c_str());
  std::printf("  audio library loaded at the title in %d of %d runs, after the first key in %d\n",
              figures.audioAtTitle, figures.audioChecks, figures.audioAfterKey);

  std::printf("  %-46s %12s %14s %7s   %s\n", "at a wait for any key, 20 s", "game", "plain ncurses", "ratio",
              "goal");
  printPair("wake-ups (context switches), sound off", figures.keyWaitWakeUps, figures.plainWakeUps, "%.0f",
            "none, as plain");
  printPair("wake-ups (context switches), sound on", figures.keyWaitWakeUpsWithSound, figures.plainWakeUps,
            "%.0f", "reported");
  printPair("wake-ups, sound on SDL's dummy audio driver", figures.keyWaitWakeUpsDummyAudio,
            figures.plainWakeUps, "%.0f", "none, as plain");
  printPair("wake-ups, sound on SDL's disk audio driver", figures.keyWaitWakeUpsDiskAudio,
            figures.plainWakeUps, "%.0f", "none, as plain");
  std::printf("  the audio device open all the while: dummy driver %s, disk driver %s\n",
              figures.dummyDeviceOpen ? "yes" : "NO", figures.diskDeviceOpen ? "yes" : "NO");

  std::printf("  %-46s %12s %14s %7s   %s\n", "at the first entry", "game", "anchor", "ratio", "goal");
  printPair("key to its echo (anchor: plain echo loop)", figures.echoMillis, figures.plainEchoMillis,
            "%.3f ms", "under 2 ms");
  printPair("key to its echo with --record (anchor: without)", figures.recordedEchoMillis, figures.echoMillis,
            "%.3f ms", "at most 1.05x");
  std::printf("  the middle half of the %zu echoes: %s, with --record %s, the plain loop %s\n",
              figures.echoMillis.size(), quartiles(figures.echoMillis, "%.3f").c_str(),
              quartiles(figures.recordedEchoMillis, "%.3f").c_str(),
              quartiles(figures.plainEchoMillis, "%.3f ms").c_str());
  printRow("CPU while an entry waits for a key", figures.entryCpu, "%.2f %%", "under 1% of a core");
  printRow("peak memory at an entry (VmHWM, sound off)", figures.entryPeakMegabytes, "%.1f MB", "reported");
  return 0;
}
