/*
 * Plays game after game with one Monkey, one virtual clock and one report, and leaves the endless
 * loop in runMonkey only by an exception. playGame wraps the Monkey and the clock in recorders and
 * passes them to playRecordedGame, which steps a fresh Console and ScreenFlow from screen to
 * screen and checks each step. A fault or a program exit ends one game there and the loop goes on;
 * MonkeyStop and MonkeyFailure have to travel through both functions, so that playGame can save
 * the recording and runMonkey can fill in the report.
 */
#include "monkey/monkey_run.h"

#include <cstdio>
#include <exception>

#include "console/console.h"
#include "console/fault.h"
#include "flow/screen_flow.h"
#include "replay/recorder.h"

namespace nova::monkey {

namespace {

// The LL keeps the product in 64 bits: 86,400,000,000 does not fit in 32.
constexpr std::int64_t microsPerDay = 86400LL * 1000000;

std::string idName(ScreenId id) { return std::string(screenName(id)); }

void playRecordedGame(Monkey& monkey, Terminal& terminal, Clock& clock, MonkeyReport& report);

// Status 1 is the error procedure: its prompt on the screen, after "*Break*" (and only when a
// break key was typed) or after the fault's message and the stage it arose in.
void checkErrorEnd(const Monkey& monkey, const Screen& screen, ScreenId where, std::optional<FaultKind> fault) {
  const std::string expected =
      fault ? std::string(faultMessage(*fault)) + " in " + idName(where) : std::string("*Break*");
  if (const auto problem = errorEndProblem(screen, expected)) monkey.fail(*problem);
  if (!fault && !monkey.breakTypedThisGame()) monkey.fail("\"*Break*\" without Ctrl+C or Ctrl+Break");
}

void playGame(Monkey& monkey, test::VirtualClock& clock, MonkeyReport& report) {
  // Each game is recorded at the doors, as --record would: a broken rule hands over its game.
  std::string recording;
  replay::Header header;
  header.game = "monkey";
  // The lambda appends to recording by reference, so recording is declared before the recorder and
  // outlives it.
  replay::Recorder recorder(
      header,
      [&recording](std::string_view bytes) {
        recording += bytes;
        return true;
      },
      clock);
  replay::RecordingClock recordedClock(clock, recorder);
  replay::RecordingTerminal recordedTerminal(monkey, recorder);
  try {
    playRecordedGame(monkey, recordedTerminal, recordedClock, report);
  } catch (...) {  // a broken rule, or the end of the key budget
    // Flush comes before the move, because what it still hands over is appended to recording. A
    // game that ends normally skips this handler and its recording is dropped.
    recorder.flush();
    report.lastGameRecording = std::move(recording);
    throw;
  }
}

void playRecordedGame(Monkey& monkey, Terminal& terminal, Clock& clock, MonkeyReport& report) {
  Console console(terminal, clock, monkey);
  ScreenFlow flow(console);
  monkey.startGame(flow.mission());
  ++report.games;
  ScreenId id = ScreenId::Title;
  std::optional<FaultKind> fault;
  bool ended = false;
  try {
    // Two levels are needed: a ProgramExit thrown inside the Fault handler would pass by handlers
    // of the same try, but the outer try still catches it.
    try {
      while (id != ScreenId::ProgramEnd) {
        monkey.enterScreen(id);
        ++report.visits[static_cast<int>(id)];
        const ScreenId next = flow.step(id);
        // This check comes first because the later ones look up next's name, and the next round
        // uses it as an index into visits.
        if (!isKnownScreen(next)) monkey.fail("a step returned screen number " + std::to_string(static_cast<int>(next)));
        if (!mayFollow(id, next)) monkey.fail(idName(next) + " followed " + idName(id));
        if (auto problem = outcomeProblem(id, next, flow.mission())) monkey.fail(*problem);
        // id moves on only after the checks, so when a step throws it still names the screen the
        // fault arose in, which checkErrorEnd expects in the message.
        id = next;
      }
      ++report.visits[static_cast<int>(ScreenId::ProgramEnd)];
      if (auto problem = endScreenProblem(console.screen())) monkey.fail(*problem);
      // Set before console.end(), since a ProgramExit with status 0 counts as a proper end only
      // when ended is already true.
      ended = true;
      console.end();
    } catch (const Fault& f) {
      // As the dispatcher's own run does: the error procedure, in one place.
      fault = f.kind;
      ++report.faults[static_cast<int>(f.kind)];
      console.fail(f.kind);
    }
  } catch (const ProgramExit& exit) {
    if (exit.status == 0 && !ended) monkey.fail("the game ended with status 0 before its end");
    if (exit.status == 1) {
      checkErrorEnd(monkey, console.screen(), id, fault);
      if (!fault) ++report.breaks;
    }
    if (exit.status != 0 && exit.status != 1) monkey.fail("exit status " + std::to_string(exit.status));
  } catch (const std::exception& e) {
    // MonkeyStop and MonkeyFailure must not derive from std::exception: this handler would take
    // them, and a spent key budget would be reported as a broken rule.
    monkey.fail(std::string("the game threw ") + e.what());
  }
}

}  // namespace

bool MonkeyReport::reachedEverything() const { return unreached().empty(); }

std::string MonkeyReport::unreached() const {
  std::string names;
  for (int i = 0; i < screenIdCount; ++i) {
    if (visits[i] != 0) continue;
    if (!names.empty()) names += ' ';
    names += idName(static_cast<ScreenId>(i));
  }
  return names;
}

std::string MonkeyReport::summary() const {
  char line[256];
  std::string text;
  // 45,296,780,000 microseconds give 4,529,678 hundredths, printed as 12:34:56.78. The hours need
  // no modulo, as the start lies within one day.
  const auto hundredths = startMicrosOfDay / 10000;
  std::snprintf(line, sizeof line, "seed %llu, start %02lld:%02lld:%02lld.%02lld, %llu keys, %llu games (%llu broken off)\n",
                static_cast<unsigned long long>(seed), static_cast<long long>(hundredths / 360000),
                static_cast<long long>(hundredths / 6000 % 60), static_cast<long long>(hundredths / 100 % 60),
                static_cast<long long>(hundredths % 100), static_cast<unsigned long long>(stats.keys),
                static_cast<unsigned long long>(games), static_cast<unsigned long long>(breaks));
  text += line;
  text += "reached:";
  for (int i = 0; i < screenIdCount; ++i) text += " " + idName(static_cast<ScreenId>(i)) + "=" + std::to_string(visits[i]);
  text += "\nfaults:";
  for (int i = 0; i < 4; ++i) {
    text += " " + std::string(faultMessage(static_cast<FaultKind>(i))) + "=" + std::to_string(faults[i]);
  }
  std::snprintf(line, sizeof line,
                "\nplayer: %llu bursts, %llu pastes, %llu sensible entries, %llu break keys, %llu clock jumps, "
                "%llu midnights, %llu bells, %llu tones, %.1f virtual hours\n",
                static_cast<unsigned long long>(stats.bursts), static_cast<unsigned long long>(stats.pastes),
                static_cast<unsigned long long>(stats.sensibleEntries),
                static_cast<unsigned long long>(stats.breakKeys), static_cast<unsigned long long>(stats.clockJumps),
                static_cast<unsigned long long>(stats.midnights), static_cast<unsigned long long>(stats.bells),
                static_cast<unsigned long long>(stats.tones), static_cast<double>(virtualMicros) / 3.6e9);
  text += line;
  if (!reachedEverything()) text += "never reached: " + unreached() + "\n";
  if (failure) text += "FAILURE: " + *failure + "\n";
  return text;
}

MonkeyReport runMonkey(std::uint64_t seed, std::uint64_t keys) {
  MonkeyReport report;
  report.seed = seed;
  std::mt19937_64 start(~seed);  // a generator of its own, apart from the player's keys
  // The remainder is taken unsigned, so a draw with its top bit set cannot become a negative time
  // of day.
  report.startMicrosOfDay = static_cast<std::int64_t>(start() % static_cast<std::uint64_t>(microsPerDay));
  test::VirtualClock clock(report.startMicrosOfDay);
  Monkey monkey(clock, seed, keys);
  try {
    for (;;) playGame(monkey, clock, report);
  } catch (const MonkeyStop&) {
  } catch (const MonkeyFailure& failure) {
    report.failure = failure.message;
  }
  // Reached after a failure as well as after a spent budget, so the clock and the statistics are
  // reported in both cases. The clock runs on through all games of the run.
  report.virtualMicros = clock.now();
  report.stats = monkey.stats();
  return report;
}

}  // namespace nova::monkey
