// Whole runs of the random-key player: game after game on the headless console until the
// key budget is spent, with what was reached and the first broken rule.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "monkey/monkey.h"
#include "monkey/screen_checks.h"

namespace nova::monkey {

struct MonkeyReport {
  std::uint64_t seed = 0;
  std::int64_t startMicrosOfDay = 0;
  std::array<std::uint64_t, screenIdCount> visits{};  // ProgramEnd: runs that ended normally
  std::uint64_t games = 0;
  std::uint64_t breaks = 0;  // games ended by Ctrl+C or Ctrl+Break in an entry
  std::array<std::uint64_t, 4> faults{};  // by FaultKind
  std::int64_t virtualMicros = 0;
  MonkeyStats stats;
  std::optional<std::string> failure;
  // The recording of the game the run stopped in (the one that broke a rule, or the last),
  // up to the moment it stopped: novacaduceus --replay FILE --check replays it.
  std::string lastGameRecording;

  bool reachedEverything() const;
  // The screens never reached, by name, separated by blanks.
  std::string unreached() const;
  // A few lines: seed, keys, games, visits per screen, what the player did, the failure.
  std::string summary() const;
};

// Plays `keys` random keys from `seed`; the start time of day comes from the seed too, so the
// pair replays a run exactly.
MonkeyReport runMonkey(std::uint64_t seed, std::uint64_t keys);

}  // namespace nova::monkey
