#include "monkey/monkey.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "console/keys.h"
#include "console/screen.h"
#include "mission/mission_state.h"
#include "monkey/screen_checks.h"

namespace nova::monkey {

namespace {

constexpr std::int64_t second = 1000000;
constexpr std::int64_t microsPerDay = 86400 * second;

// Mean time between two keys, by situation (the order of Situation).
constexpr std::array<double, 5> meanGapMicros{700e3, 400e3, 900e3, 150e3, 6e6};

constexpr double pasteChance = 0.003, burstChance = 0.04, sensibleChance = 0.3, aheadChance = 0.25;
constexpr double jumpChance = 1.0 / 4000, midnightChance = 1.0 / 8000;

std::string ext(unsigned char scan) { return keys::extended(scan); }
std::string ch(unsigned char c) { return keys::character(c); }

// Every key a keyboard can give: characters, control codes, keys without a character
// (function, cursor and editing keys, their Ctrl forms, Alt with a letter) and Ctrl+Break.
std::vector<std::pair<std::string, double>> everyKey() {
  std::vector<std::pair<std::string, double>> all;
  for (int c = 32; c <= 126; ++c) all.emplace_back(ch(static_cast<unsigned char>(c)), 1.0);
  for (int c = 1; c <= 26; ++c) all.emplace_back(ch(static_cast<unsigned char>(c)), 0.2);
  all.emplace_back(ch(keys::enter), 4.0);
  all.emplace_back(ch(keys::escape), 3.0);
  all.emplace_back(ch(keys::backspace), 1.0);
  for (int c = 128; c <= 255; ++c) all.emplace_back(ch(static_cast<unsigned char>(c)), 0.05);
  using namespace keys::scan;
  for (unsigned char s = f1; s <= f10; ++s) all.emplace_back(ext(s), 0.1);
  for (unsigned char s : {f11, f12, home, up, pageUp, left, right, end, down, pageDown, insert, del, ctrlLeft,
                          ctrlRight, ctrlEnd, ctrlPageDown, ctrlHome, ctrlPageUp}) {
    all.emplace_back(ext(s), 0.5);
  }
  // Alt with a letter: the letter key's scan code.
  for (unsigned char s : {16, 17, 18, 19, 25, 30, 31, 32, 38, 44, 45, 46, 49, 50}) all.emplace_back(ext(s), 0.1);
  all.emplace_back(keys::ctrlBreak, 0.2);
  return all;
}

bool isBreakKey(const std::string& key) { return key == ch(keys::ctrlC) || key == keys::ctrlBreak; }

}  // namespace

Monkey::KeyTable Monkey::tableOf(const std::vector<Choice>& choices, const KeyTable* any) {
  KeyTable table;
  std::vector<double> weights;
  for (const Choice& c : choices) {
    if (!c.key.empty()) {
      table.keys.push_back(c.key);
      weights.push_back(c.weight);
      continue;
    }
    // "Any key": the whole keyboard, sharing the choice's weight in its own proportions.
    const std::vector<double> anyWeights = any->pick.probabilities();
    for (std::size_t i = 0; i < any->keys.size(); ++i) {
      table.keys.push_back(any->keys[i]);
      weights.push_back(c.weight * anyWeights[i]);
    }
  }
  table.pick = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
  return table;
}

Monkey::Monkey(test::VirtualClock& clock, std::uint64_t seed, std::uint64_t keyBudget)
    : clock_(clock), seed_(seed), budget_(keyBudget), rng_(seed) {
  KeyTable any;
  std::vector<double> weights;
  for (auto& [key, weight] : everyKey()) {
    any.keys.push_back(key);
    weights.push_back(weight);
  }
  any.pick = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());

  using namespace keys::scan;
  const std::string esc = ch(keys::escape), enter = ch(keys::enter);
  tables_[static_cast<int>(Situation::Title)] = tableOf(
      {{"S", 30}, {"s", 20}, {esc, 12}, {"Y", 5}, {"y", 5}, {"N", 5}, {"n", 5}, {"", 18}}, &any);
  tables_[static_cast<int>(Situation::Menu)] = tableOf({{"N", 20}, {"n", 15}, {"Y", 10}, {"y", 8}, {"C", 5},
                                                        {"c", 3}, {"S", 5}, {"s", 3}, {esc, 4}, {"", 27}},
                                                       &any);
  tables_[static_cast<int>(Situation::KeyWait)] = tableOf({{" ", 10}, {"", 90}}, &any);
  tables_[static_cast<int>(Situation::Busy)] = tableOf({{"", 100}}, &any);

  // Entries: the number characters and every editing key, Enter, now and then Ctrl+C.
  std::vector<Choice> entry{
      {".", 5}, {"-", 4}, {"E", 3}, {"e", 1}, {",", 0.3}, {"\"", 0.3}, {" ", 0.5}, {enter, 8},
      {ext(left), 3}, {ext(right), 3}, {ext(home), 2}, {ext(end), 2}, {ext(insert), 2}, {ext(del), 2},
      {ch(keys::backspace), 4}, {ext(ctrlLeft), 1}, {ext(ctrlRight), 1}, {ext(ctrlEnd), 1},
      {ch(keys::ctrlB), 0.5}, {ch(keys::ctrlF), 0.5}, {ch(keys::ctrlK), 0.5}, {ch(keys::ctrlN), 0.5},
      {ch(keys::ctrlE), 0.5}, {ch(keys::ctrlU), 0.5}, {ch(keys::ctrlR), 0.5}, {ch(keys::ctrlT), 0.1},
      {esc, 1.5}, {ch(keys::tab), 0.5}, {ch(keys::lineFeed), 0.3}, {ext(f1), 0.3}, {ext(up), 0.3},
      {ext(down), 0.3}, {ext(pageUp), 0.2}, {ch(keys::ctrlC), 0.06}, {keys::ctrlBreak, 0.03}, {"", 2}};
  for (char d = '0'; d <= '9'; ++d) entry.push_back({ch(static_cast<unsigned char>(d)), 4});
  tables_[static_cast<int>(Situation::Entry)] = tableOf(entry, &any);
}

void Monkey::startGame(const MissionState& mission) {
  mission_ = &mission;
  shown_ = nullptr;
  cursor_ = CursorShape::Hidden;
  checkedVersion_ = ~std::uint64_t{0};
  breakThisGame_ = false;
  script_.clear();
  division_.reset();
  landing_.reset();
}

void Monkey::enterScreen(ScreenId id) { screen_ = id; }

void Monkey::fail(const std::string& problem) const {
  throw MonkeyFailure{"monkey seed " + std::to_string(seed_) + ", after key " + std::to_string(stats_.keys) +
                      " on " + std::string(screenName(screen_)) + ": " + problem + " (replay: --seed " +
                      std::to_string(seed_) + " --keys " + std::to_string(stats_.keys) + ")"};
}

Situation Monkey::situation() const {
  switch (screen_) {
    case ScreenId::Title: return Situation::Title;
    case ScreenId::Menu: return Situation::Menu;
    case ScreenId::Instructions:
    case ScreenId::ShareNotice:
    case ScreenId::CashNotice:
    case ScreenId::Farewell:
    case ScreenId::MissionEnd: return Situation::KeyWait;
    default: return cursor_ == CursorShape::Hidden ? Situation::Busy : Situation::Entry;
  }
}

std::int64_t Monkey::gapMicros(Situation s) {
  std::exponential_distribution<double> gap(1.0 / meanGapMicros[static_cast<int>(s)]);
  return 5000 + static_cast<std::int64_t>(gap(rng_));
}

void Monkey::present(const Screen& screen, CursorShape cursor) {
  ++stats_.presents;
  shown_ = &screen;
  if (cursor != CursorShape::Hidden && !hasEntries(screen_)) fail("the cursor is shown outside an entry");
  if (auto problem = stateProblem(screen)) fail(*problem);
  if (screen.version() != checkedVersion_) {
    if (auto problem = cellProblem(screen)) fail(*problem);
    checkedVersion_ = screen.version();
  }
  // A player looks up when the game starts asking for something else.
  const Situation before = situation();
  cursor_ = cursor;
  if (situation() != before) nextKeyAt_ = std::min(nextKeyAt_, clock_.now() + gapMicros(situation()));
}

WaitResult Monkey::wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) {
  ++stats_.waits;
  // Progress: the last wait slept, a tone moved the clock since, or the game took a key.
  if (lastWaitSlept_ || clock_.now() > lastNow_ || keys.size() < lastQueue_) {
    stalls_ = 0;
  } else if (++stalls_ > stallLimit) {
    fail(std::to_string(stalls_) + " waits in a row without the clock moving or a key being taken");
  }
  // Once the keys are spent the game still takes those it has been given, up to the next time
  // it sleeps with none left: so a run of the first K keys replays a run of more up to key K.
  if (stats_.keys >= budget_ && ((timeoutMicros != 0 && keys.empty()) || ++waitsAfterBudget_ > stallLimit * 10)) {
    throw MonkeyStop{};
  }

  // The clock jumps only while the game sleeps, as it would over a suspended machine.
  if (timeoutMicros != 0) maybeJumpClock();
  const std::int64_t start = clock_.now();
  const std::int64_t until = timeoutMicros < 0 ? std::numeric_limits<std::int64_t>::max()
                                               : clock_.now() + timeoutMicros;
  if (nextKeyAt_ <= until) {
    clock_.sleepUntil(nextKeyAt_);
    typeKeys(keys);
    nextKeyAt_ = clock_.now() + gapMicros(situation());
  } else {
    clock_.sleepUntil(until);
  }
  const std::int32_t hundredths = clock_.hundredthsOfDay();
  if (hundredths < lastHundredths_) ++stats_.midnights;
  lastHundredths_ = hundredths;
  lastNow_ = clock_.now();
  lastWaitSlept_ = lastNow_ > start;
  lastQueue_ = keys.size();
  return {};
}

void Monkey::maybeJumpClock() {
  const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
  if (r < jumpChance) {
    // Seconds to hours, evenly on a log scale.
    const double lo = std::log(1.0 * second), hi = std::log(10.0 * 3600 * second);
    clock_.advance(static_cast<std::int64_t>(std::exp(std::uniform_real_distribution<double>(lo, hi)(rng_))));
    ++stats_.clockJumps;
  } else if (r < jumpChance + midnightChance) {
    // To a moment up to three seconds before midnight, so that the next waits span it.
    const std::int64_t toMidnight = microsPerDay - static_cast<std::int64_t>(clock_.hundredthsOfDay()) * 10000;
    const auto before = std::uniform_int_distribution<std::int64_t>(0, 3 * second)(rng_);
    if (toMidnight > before) clock_.advance(toMidnight - before);
    ++stats_.clockJumps;
  }
}

void Monkey::send(std::deque<std::string>& keys, std::string key) {
  if (stats_.keys >= budget_) return;
  ++stats_.keys;
  if (isBreakKey(key)) {
    ++stats_.breakKeys;
    breakThisGame_ = true;
  }
  keys.push_back(std::move(key));
}

std::string Monkey::keyFor(Situation s) {
  KeyTable& table = tables_[static_cast<int>(s)];
  return table.keys[table.pick(rng_)];
}

void Monkey::typeKeys(std::deque<std::string>& keys) {
  const Situation s = situation();
  if (script_.empty() && s == Situation::Entry &&
      std::bernoulli_distribution(sensibleChance)(rng_)) {
    planEntry();
  }
  if (!script_.empty()) {
    // Typed key by key, or all of it typed ahead at once.
    const std::size_t count = std::bernoulli_distribution(aheadChance)(rng_) ? script_.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
      send(keys, std::move(script_.front()));
      script_.pop_front();
    }
    return;
  }
  const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
  if (r < pasteChance) {
    // A paste: dozens to hundreds of characters at once; in an entry mostly number
    // characters, with an Enter now and then.
    ++stats_.pastes;
    static constexpr std::string_view numberChars = "0123456789.-E,\" ";
    const int length = std::uniform_int_distribution<int>(20, 400)(rng_);
    for (int i = 0; i < length; ++i) {
      char c;
      if (s != Situation::Entry) {
        c = static_cast<char>(std::uniform_int_distribution<int>(32, 126)(rng_));
      } else if (std::bernoulli_distribution(1.0 / 40)(rng_)) {
        c = static_cast<char>(keys::enter);
      } else {
        c = numberChars[std::uniform_int_distribution<std::size_t>(0, numberChars.size() - 1)(rng_)];
      }
      send(keys, std::string(1, c));
    }
  } else if (r < pasteChance + burstChance) {
    ++stats_.bursts;
    const int count = std::uniform_int_distribution<int>(2, 12)(rng_);
    for (int i = 0; i < count; ++i) send(keys, keyFor(s));
  } else {
    send(keys, keyFor(s));
  }
}

void Monkey::planEntry() {
  if (shown_ == nullptr || mission_ == nullptr) return;
  const auto prompt = promptAtCursor(*shown_);
  if (!prompt) return;
  auto pick = [&](std::initializer_list<double> weights) {
    return std::discrete_distribution<int>(weights)(rng_);
  };
  // A wild amount: from a little below zero to about half of what there is, so that the
  // rules' edges (below the least, above the whole) are often crossed and often not.
  auto wild = [&](float whole) {
    return std::uniform_int_distribution<int>(-20, static_cast<int>(whole) / 2 + 10)(rng_);
  };

  int amount = 0;
  switch (*prompt) {
    case Prompt::Engines: {
      const int aim = pick({0.6, 0.15, 0.15, 0.1});
      const float energy = mission_->energy;
      division_ = aim == 3 ? std::array<int, 3>{wild(energy), wild(energy), wild(energy)}
                           : divisionFor(*mission_, static_cast<VoyageAim>(aim), rng_);
      amount = (*division_)[0];
      break;
    }
    case Prompt::LifeSupport:
    case Prompt::Shields:
      if (!division_) division_ = divisionFor(*mission_, VoyageAim::Arrive, rng_);
      amount = (*division_)[*prompt == Prompt::LifeSupport ? 1 : 2];
      break;
    case Prompt::Boosters: {
      const int aim = pick({0.45, 0.2, 0.15, 0.2});
      const float surplus = mission_->surplus;
      landing_ = aim == 3 ? std::array<int, 2>{wild(surplus), wild(surplus)}
                          : landingFor(*mission_, static_cast<LandingAim>(aim), rng_);
      amount = (*landing_)[0];
      break;
    }
    case Prompt::HeatShield:
      if (!landing_) landing_ = landingFor(*mission_, LandingAim::Land, rng_);
      amount = (*landing_)[1];
      break;
  }
  ++stats_.sensibleEntries;
  // Whatever was typed so far goes first, by one of the ways of erasing an entry.
  switch (pick({1, 1, 1})) {
    case 0: script_.push_back(ch(keys::escape)); break;
    case 1: script_.push_back(ch(keys::ctrlU)); break;
    default:
      script_.push_back(ext(keys::scan::home));
      script_.push_back(ch(keys::ctrlE));
  }
  const std::string text = (amount < 0 ? "-" : "") + spelled(std::abs(amount), rng_);
  for (char c : text) script_.push_back(std::string(1, c));
  script_.push_back(ch(keys::enter));
}

void Monkey::play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) {
  ++stats_.tones;
  // The game's only sound is the click: 300, 250 and 200 Hz, one after the other.
  const int due = lastTone_ == 300 ? 250 : lastTone_ == 250 ? 200 : 300;
  if (frequency != due) {
    fail("a tone of " + std::to_string(frequency) + " Hz where the click's " + std::to_string(due) +
         " Hz was due");
  }
  if (startMicros < toneEnd_) fail("a tone starts before the one before it has ended");
  if (durationMicros <= 0) fail("a tone of no duration");
  lastTone_ = frequency;
  toneEnd_ = startMicros + durationMicros;
}

}  // namespace nova::monkey
