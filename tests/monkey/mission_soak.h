// Long runs of whole missions on one headless console: a steady player starts each mission
// from the menu with N, answers every entry with amounts that pass the rules (each mission
// aiming at an outcome of its own) and takes the next game at the end. Used to watch memory
// and speed over thousands of missions.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "monkey/screen_checks.h"
#include "monkey/sensible_answers.h"
#include "support/headless.h"

namespace nova::monkey {

class SteadyPlayer : public Terminal, public Speaker {
 public:
  SteadyPlayer(test::VirtualClock& clock, std::uint64_t seed) : clock_(clock), rng_(seed) {}

  // The dispatcher is about to run `id` of the game whose numbers are `mission`.
  void enterScreen(ScreenId id, const MissionState& mission);

  void present(const Screen& screen, CursorShape cursor) override;
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;
  void bell() override {}
  void expect(KeyWait /*what*/) override {}
  void play(int, std::int64_t, std::int64_t) override {}
  void stop() override {}

 private:
  void answer(std::deque<std::string>& keys);

  test::VirtualClock& clock_;
  std::mt19937_64 rng_;
  ScreenId screen_ = ScreenId::Title;
  const MissionState* mission_ = nullptr;
  const Screen* shown_ = nullptr;
  CursorShape cursor_ = CursorShape::Hidden;
  bool keyGiven_ = false;
  int answeredRow_ = 0;
  std::array<int, 3> division_{};
  std::array<int, 2> landing_{};
};

class MissionSoak {
 public:
  explicit MissionSoak(std::uint64_t seed, std::int64_t startMicrosOfDay = 12LL * 3600 * 1000000);

  // Plays on until `count` more missions have ended and the menu is next.
  void play(std::uint64_t count);
  std::uint64_t missions() const { return missions_; }
  std::uint64_t visits(ScreenId id) const { return visits_[static_cast<int>(id)]; }
  double virtualSeconds() const { return clock_.elapsedSeconds(); }

 private:
  test::VirtualClock clock_;
  SteadyPlayer player_;
  Console console_;
  ScreenFlow flow_;
  ScreenId id_ = ScreenId::Title;
  std::uint64_t missions_ = 0;
  std::array<std::uint64_t, screenIdCount> visits_{};
};

}  // namespace nova::monkey
