// A random player at the keyboard of the headless game, and the ear at its speaker. On every
// wait it hands out keys drawn from a seeded generator, weighted toward the keys the current
// screen answers, with bursts of type-ahead, pastes, clock jumps and now and then Ctrl+C; at
// every present it checks the screen. A broken rule is thrown as MonkeyFailure, naming the
// seed and the key index so that the run can be replayed.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/devices.h"
#include "game/screen_id.h"
#include "monkey/sensible_answers.h"
#include "support/headless.h"

namespace nova {
struct MissionState;
}

namespace nova::monkey {

struct MonkeyFailure {
  std::string message;
};
// Thrown once the last key of the budget has been taken and the game sleeps.
struct MonkeyStop {};

// The situations the player tells apart; each has its own keys and typing pace.
enum class Situation { Title, Menu, KeyWait, Entry, Busy };

// What the player did and heard, for the report.
struct MonkeyStats {
  std::uint64_t keys = 0;
  std::uint64_t bursts = 0;
  std::uint64_t pastes = 0;
  std::uint64_t sensibleEntries = 0;
  std::uint64_t breakKeys = 0;
  std::uint64_t clockJumps = 0;
  std::uint64_t midnights = 0;  // times the time of day passed midnight
  std::uint64_t presents = 0;
  std::uint64_t waits = 0;
  std::uint64_t bells = 0;
  std::uint64_t tones = 0;
  friend bool operator==(const MonkeyStats&, const MonkeyStats&) = default;
};

class Monkey : public Terminal, public Speaker {
 public:
  // No more than this many waits in a row may pass with the clock standing and no key taken.
  static constexpr int stallLimit = 10000;

  Monkey(test::VirtualClock& clock, std::uint64_t seed, std::uint64_t keyBudget);

  // The driver: a new game (a fresh console and mission) begins, or the dispatcher is about
  // to run `id`.
  void startGame(const MissionState& mission);
  void enterScreen(ScreenId id);
  ScreenId screen() const { return screen_; }
  // Whether Ctrl+C or Ctrl+Break has been typed since the game began.
  bool breakTypedThisGame() const { return breakThisGame_; }

  // Throws MonkeyFailure: `problem`, with the seed, the key index and the screen.
  [[noreturn]] void fail(const std::string& problem) const;

  void present(const Screen& screen, CursorShape cursor) override;
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;
  void bell() override { ++stats_.bells; }
  void expect(KeyWait /*what*/) override {}

  void play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) override;
  void stop() override {
    lastTone_ = 0;
    toneEnd_ = 0;
  }

  const MonkeyStats& stats() const { return stats_; }
  std::uint64_t seed() const { return seed_; }

 private:
  struct Choice {
    std::string key;  // empty: any key at all
    double weight;
  };
  struct KeyTable {
    std::vector<std::string> keys;
    std::discrete_distribution<std::size_t> pick;
  };
  static KeyTable tableOf(const std::vector<Choice>& choices, const KeyTable* any);

  Situation situation() const;
  std::int64_t gapMicros(Situation s);
  void maybeJumpClock();
  void typeKeys(std::deque<std::string>& keys);
  std::string keyFor(Situation s);
  void planEntry();
  void send(std::deque<std::string>& keys, std::string key);

  test::VirtualClock& clock_;
  std::uint64_t seed_;
  std::uint64_t budget_;
  std::mt19937_64 rng_;
  std::array<KeyTable, 5> tables_;

  const MissionState* mission_ = nullptr;
  ScreenId screen_ = ScreenId::Title;
  const Screen* shown_ = nullptr;
  CursorShape cursor_ = CursorShape::Hidden;
  std::uint64_t checkedVersion_ = ~std::uint64_t{0};

  std::deque<std::string> script_;  // a sensible entry being typed
  std::optional<std::array<int, 3>> division_;
  std::optional<std::array<int, 2>> landing_;

  std::int64_t nextKeyAt_ = 0;
  std::int64_t lastNow_ = -1;
  bool lastWaitSlept_ = false;
  std::size_t lastQueue_ = 0;
  int stalls_ = 0;
  int waitsAfterBudget_ = 0;
  std::int32_t lastHundredths_ = 0;
  bool breakThisGame_ = false;
  int lastTone_ = 0;
  std::int64_t toneEnd_ = 0;
  MonkeyStats stats_;
};

}  // namespace nova::monkey
