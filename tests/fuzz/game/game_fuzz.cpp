// The whole game on the headless console, played by keys from the input at times from the input.
//
// NOVA_FUZZ_TRACE=1 lists the screens as they come and shows the last one.
// NOVA_FUZZ_RECORD=FILE records the run at the game's doors, each step as it is taken, so that
// a failing input is handed over as a recording: novacaduceus --replay FILE --check.
//
// Input: three bytes for the time of day the run starts (b0 % 4 == 0: in the last minute before
// midnight, so that the first waits cross it), then keys, each arriving 30 ms after the one
// before unless a pause says more (pauses count for the first two hours only):
//   0x00-0x7f   the one-character key of that code (Esc 0x1b, Enter 0x0d, Ctrl+C 0x03, ...)
//   0x80-0xdf   a pause of (b - 0x80) × 50 ms before the next key;  0xe0-0xef: (b - 0xe0) × 5 s
//   0xf0 c      the one-character key of code c;  0xf1 s: the extended key of scan code s
//   0xf2-0xff   cursor left, right, Home, End, Ins, Del, up, down, F1, Ctrl+left, Ctrl+right,
//               Ctrl+End, PgUp, Ctrl+Break
// While the game waits, the virtual clock jumps to the next key's arrival. Once the input is used
// up, Esc, "y" and Ctrl+C follow each other every 250 ms: that ends the game from every screen
// (Esc then Y on the title, Esc then any key elsewhere, Ctrl+C in an entry, any key after an
// error), and the game must end within an hour of virtual time of it.
//
// Asserted: no crash and no sanitizer report; the cursor stays on the screen (column 81
// included); every screen leads only where the transition table lets it; the run ends only by the
// game's own ends: status 0 on a cleared screen in colour 15 on 0 with border 0, or status 1 after
// "Hit any key to return to system".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "flow/screen_flow.h"
#include "fuzz/fuzz_support.h"
#include "replay/recorder.h"
#include "support/headless.h"

namespace {

using nova::ScreenId;
namespace keys = nova::keys;

constexpr std::int64_t millis = 1000;
constexpr std::int64_t seconds = 1000 * millis;
constexpr std::int64_t typingGap = 30 * millis;
constexpr std::int64_t wayOutGap = 250 * millis;
constexpr std::int64_t wayOutLimit = 3600 * seconds;
constexpr std::int64_t scriptPauseLimit = 7200 * seconds;
// Polls in a row without the clock moving: a key loop that never waits.
constexpr int spinLimit = 1'000'000;

const bool trace = std::getenv("NOVA_FUZZ_TRACE") != nullptr;
ScreenId current = ScreenId::Title;

struct TimedKey {
  std::int64_t at;  // on the clock's monotonic timeline
  std::string key;
};

struct Script {
  std::int64_t startOfDay = 0;
  std::vector<TimedKey> keys;
};

Script readScript(nova::fuzz::Reader& in) {
  Script script;
  const std::uint8_t b0 = in.next(), b1 = in.next(), b2 = in.next();
  if (b0 % 4 == 0) {
    script.startOfDay = (86400 - 1 - b1 % 64) * seconds + (b2 % 100) * 10 * millis;
  } else {
    script.startOfDay = ((b1 << 8) | b2) * 86400LL * seconds / 65536 + (b0 % 100) * 10 * millis;
  }
  static const std::string named[] = {
      keys::extended(keys::scan::left),      keys::extended(keys::scan::right),
      keys::extended(keys::scan::home),      keys::extended(keys::scan::end),
      keys::extended(keys::scan::insert),    keys::extended(keys::scan::del),
      keys::extended(keys::scan::up),        keys::extended(keys::scan::down),
      keys::extended(keys::scan::f1),        keys::extended(keys::scan::ctrlLeft),
      keys::extended(keys::scan::ctrlRight), keys::extended(keys::scan::ctrlEnd),
      keys::extended(keys::scan::pageUp),    keys::ctrlBreak,
  };
  std::int64_t at = 0;
  std::int64_t pause = 0;
  while (!in.empty()) {
    const std::uint8_t b = in.next();
    std::string key;
    if (b < 0x80) {
      key = keys::character(b);
    } else if (b < 0xe0) {
      pause += (b - 0x80) * 50 * millis;
      continue;
    } else if (b < 0xf0) {
      pause += (b - 0xe0) * 5 * seconds;
      continue;
    } else if (b == 0xf0) {
      key = keys::character(in.next());
    } else if (b == 0xf1) {
      key = keys::extended(in.next());
    } else {
      key = named[b - 0xf2];
    }
    // Pauses stop counting after two hours, which keeps every run short.
    at += typingGap + (at < scriptPauseLimit ? pause : 0);
    pause = 0;
    script.keys.push_back({at, std::move(key)});
  }
  return script;
}

// Hands out the script's keys as they arrive, then the way out; moves the clock while the game
// waits, and gives up on a game that neither waits nor ends.
class ScriptedTerminal : public nova::Terminal {
 public:
  ScriptedTerminal(nova::test::VirtualClock& clock, std::vector<TimedKey> script)
      : clock_(clock), script_(std::move(script)) {
    wayOutStart_ = script_.empty() ? 0 : script_.back().at;
    wayOutAt_ = wayOutStart_ + wayOutGap;
  }

  FUZZ_UNCOVERED void present(const nova::Screen& screen, nova::CursorShape) override {
    FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= nova::Screen::rows &&
                   screen.cursorCol() >= 1 && screen.cursorCol() <= nova::Screen::cols + 1,
               "cursor at " + std::to_string(screen.cursorRow()) + "," + std::to_string(screen.cursorCol()) +
                   " on " + std::string(nova::screenName(current)));
  }
  void bell() override {}
  void expect(nova::KeyWait /*what*/) override {}

  FUZZ_UNCOVERED nova::WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override {
    const std::size_t before = keys.size();
    deliverDue(keys);
    if (timeoutMicros != 0 && keys.size() == before) {
      clock_.sleepUntil(timeoutMicros < 0 ? nextArrival() : std::min(clock_.now() + timeoutMicros, nextArrival()));
      deliverDue(keys);
    }
    spins_ = clock_.now() == lastNow_ ? spins_ + 1 : 0;
    lastNow_ = clock_.now();
    FUZZ_CHECK(spins_ < spinLimit, "polls without waiting on " + std::string(nova::screenName(current)));
    FUZZ_CHECK(clock_.now() - wayOutStart_ <= wayOutLimit,
               "no end an hour after the way out began, on " + std::string(nova::screenName(current)));
    return {};
  }

 private:
  FUZZ_UNCOVERED std::int64_t nextArrival() const {
    return next_ < script_.size() ? script_[next_].at : wayOutAt_;
  }

  FUZZ_UNCOVERED void deliverDue(std::deque<std::string>& keys) {
    static const std::string wayOut[] = {keys::character(keys::escape), "y", keys::character(keys::ctrlC)};
    while (nextArrival() <= clock_.now()) {
      if (next_ < script_.size()) {
        keys.push_back(script_[next_++].key);
      } else {
        keys.push_back(wayOut[wayOutKeys_++ % 3]);
        wayOutAt_ += wayOutGap;
      }
    }
  }

  nova::test::VirtualClock& clock_;
  std::vector<TimedKey> script_;
  std::size_t next_ = 0;
  std::int64_t wayOutStart_;
  std::int64_t wayOutAt_;
  std::size_t wayOutKeys_ = 0;
  std::int64_t lastNow_ = -1;
  int spins_ = 0;
};

class SilentSpeaker : public nova::Speaker {
 public:
  void play(int, std::int64_t, std::int64_t) override {}
  void stop() override {}
};

bool leadsTo(ScreenId from, ScreenId to) {
  auto any = [to](std::initializer_list<ScreenId> ids) {
    for (ScreenId id : ids) {
      if (id == to) return true;
    }
    return false;
  };
  switch (from) {
    case ScreenId::Title:
      return any({ScreenId::Menu, ScreenId::ProgramEnd});
    case ScreenId::Menu:
      return any({ScreenId::Instructions, ScreenId::Distribution, ScreenId::CashNotice, ScreenId::ShareNotice,
                  ScreenId::Farewell});
    case ScreenId::Instructions:
      return any({ScreenId::Farewell, ScreenId::Distribution});
    case ScreenId::ShareNotice:
    case ScreenId::CashNotice:
    case ScreenId::MissionEnd:
      return any({ScreenId::Farewell, ScreenId::Menu});
    case ScreenId::Farewell:
      return to == ScreenId::ProgramEnd;
    case ScreenId::Distribution:
      return to == ScreenId::InFlight;
    case ScreenId::InFlight:
      return any({ScreenId::Destruction, ScreenId::Arrival, ScreenId::Drift});
    case ScreenId::Arrival:
      return any({ScreenId::MissionEnd, ScreenId::Orbit});
    case ScreenId::Orbit:
      return any({ScreenId::Crater, ScreenId::ShootingStar, ScreenId::Landed});
    case ScreenId::Destruction:
    case ScreenId::Drift:
    case ScreenId::Crater:
    case ScreenId::ShootingStar:
    case ScreenId::Landed:
      return to == ScreenId::MissionEnd;
    case ScreenId::ProgramEnd:
      return false;
  }
  return false;
}

bool showsText(const nova::Screen& screen, const std::string& text) {
  for (int row = 1; row <= nova::Screen::rows; ++row) {
    if (screen.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

FUZZ_UNCOVERED void checkEnd(const nova::Console& console, int status) {
  const nova::Screen& screen = console.screen();
  const std::string where = " at the end, after " + std::string(nova::screenName(current));
  FUZZ_CHECK(status == 0 || status == 1, "exit status " + std::to_string(status) + where);
  if (status == 1) {
    FUZZ_CHECK(showsText(screen, "Hit any key to return to system"),
               "status 1 without the error procedure" + where);
    return;
  }
  FUZZ_CHECK(screen.foreground() == 15 && screen.background() == 0 && screen.border() == 0,
             "colours" + where);
  const nova::Cell blank{' ', 15, 0, false};
  for (int row = 1; row <= nova::Screen::rows; ++row) {
    for (int col = 1; col <= nova::Screen::cols; ++col) {
      FUZZ_CHECK(screen.cell(row, col) == blank,
                 "cell " + std::to_string(row) + "," + std::to_string(col) + " not cleared" + where);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nova::fuzz::Reader in(data, size);
  Script script = readScript(in);
  nova::test::VirtualClock clock(script.startOfDay);
  ScriptedTerminal terminal(clock, std::move(script.keys));
  SilentSpeaker speaker;
  // Recorded, when asked, through doors that pass every call on unchanged.
  static const char* recordTo = std::getenv("NOVA_FUZZ_RECORD");
  std::FILE* recordFile = recordTo ? std::fopen(recordTo, "wb") : nullptr;
  nova::replay::Header header;
  header.game = "fuzz";
  nova::replay::Recorder recorder(
      header,
      [recordFile](std::string_view bytes) {
        return recordFile && std::fwrite(bytes.data(), 1, bytes.size(), recordFile) == bytes.size() &&
               std::fflush(recordFile) == 0;
      },
      clock);
  recorder.writeEachStep();
  nova::replay::RecordingClock recordedClock(clock, recorder);
  nova::replay::RecordingTerminal recordedTerminal(terminal, recorder);
  nova::Terminal& doorTerminal = recordFile ? static_cast<nova::Terminal&>(recordedTerminal) : terminal;
  nova::Clock& doorClock = recordFile ? static_cast<nova::Clock&>(recordedClock) : clock;
  nova::Console console(doorTerminal, doorClock, speaker);
  nova::ScreenFlow flow(console);

  // ScreenFlow::run's loop, a step at a time, so that every transition can be checked.
  current = ScreenId::Title;
  int status = -1;
  try {
    try {
      while (current != ScreenId::ProgramEnd) {
        const ScreenId next = flow.step(current);
        if (trace)
          std::fprintf(stderr, "%9.2f s  %s\n", clock.elapsedSeconds(), nova::screenName(next).data());
        FUZZ_CHECK(leadsTo(current, next),
                   std::string(nova::screenName(current)) + " led to " + std::string(nova::screenName(next)));
        current = next;
      }
    } catch (const nova::Fault& fault) {
      console.fail(fault.kind);
    }
    console.end();
  } catch (const nova::ProgramExit& exit) {
    status = exit.status;
  }
  if (trace) {
    std::fprintf(stderr, "%9.2f s  exit status %d\n", clock.elapsedSeconds(), status);
    for (int row = 1; row <= nova::Screen::rows; ++row)
      std::fprintf(stderr, "|%s|\n", console.screen().rowText(row).c_str());
  }
  if (recordFile) {
    recorder.finish(status);
    std::fclose(recordFile);
  }
  checkEnd(console, status);
  return 0;
}
