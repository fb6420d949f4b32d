#include "monkey/mission_soak.h"

#include <stdexcept>

#include "console/keys.h"
#include "console/screen.h"

namespace nova::monkey {

void SteadyPlayer::enterScreen(ScreenId id, const MissionState& mission) {
  screen_ = id;
  mission_ = &mission;
  keyGiven_ = false;
  answeredRow_ = 0;
}

void SteadyPlayer::present(const Screen& screen, CursorShape cursor) {
  shown_ = &screen;
  cursor_ = cursor;
}

WaitResult SteadyPlayer::wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) {
  if (!keyGiven_) {
    // One key per screen that waits for one; typed at once, taken when the screen polls.
    const char* key = screen_ == ScreenId::Title ? "s" : screen_ == ScreenId::Menu ? "n"
                      : screen_ == ScreenId::MissionEnd ? "x" : nullptr;
    if (key != nullptr) {
      keys.emplace_back(key);
      keyGiven_ = true;
      return {};
    }
  }
  // Each entry once: the next one stands on another row, and a refused division or landing
  // is asked again on a row other than the last one answered.
  if (cursor_ != CursorShape::Hidden && keys.empty() && shown_ != nullptr && shown_->cursorRow() != answeredRow_) {
    answer(keys);
    if (!keys.empty()) return {};
  }
  // A wait for a key with none to come: a second passes, as for a player who looks away.
  clock_.sleepUntil(clock_.now() + (timeoutMicros < 0 ? 1000000 : timeoutMicros));
  return {};
}

void SteadyPlayer::answer(std::deque<std::string>& keys) {
  const auto prompt = promptAtCursor(*shown_);
  if (!prompt || mission_ == nullptr) return;
  int amount = 0;
  switch (*prompt) {
    case Prompt::Engines:
      division_ = divisionFor(*mission_, static_cast<VoyageAim>(std::discrete_distribution<int>({6, 2, 2})(rng_)),
                              rng_);
      amount = division_[0];
      break;
    case Prompt::LifeSupport: amount = division_[1]; break;
    case Prompt::Shields: amount = division_[2]; break;
    case Prompt::Boosters:
      landing_ = landingFor(*mission_, static_cast<LandingAim>(std::discrete_distribution<int>({6, 2, 2})(rng_)),
                            rng_);
      amount = landing_[0];
      break;
    case Prompt::HeatShield: amount = landing_[1]; break;
  }
  for (char c : std::to_string(amount)) keys.emplace_back(1, c);
  keys.push_back(keys::character(keys::enter));
  answeredRow_ = shown_->cursorRow();
}

MissionSoak::MissionSoak(std::uint64_t seed, std::int64_t startMicrosOfDay)
    : clock_(startMicrosOfDay), player_(clock_, seed), console_(player_, clock_, player_), flow_(console_) {}

void MissionSoak::play(std::uint64_t count) {
  const std::uint64_t target = missions_ + count;
  while (missions_ < target || id_ != ScreenId::Menu) {
    player_.enterScreen(id_, flow_.mission());
    ++visits_[static_cast<int>(id_)];
    const ScreenId next = flow_.step(id_);
    if (id_ == ScreenId::MissionEnd) ++missions_;
    if (next == ScreenId::Farewell || next == ScreenId::ProgramEnd) {
      throw std::logic_error("the steady player left the game after " + std::string(screenName(id_)));
    }
    id_ = next;
  }
}

}  // namespace nova::monkey
