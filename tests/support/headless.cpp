/*
 * Drives a console program without real time or a real keyboard. Showing a screen can release
 * scripted keys into a queue, and the next wait hands that queue to the caller. A wait that finds
 * no new key moves the shared virtual clock instead of blocking, to its timeout or to the next
 * timed key, so a run gives the same result however fast the machine is. Scripts must therefore be
 * registered before the screen or moment they react to.
 */
#include "support/headless.h"

#include <algorithm>

#include "console/time_of_day.h"

namespace nova::test {

std::int32_t VirtualClock::hundredthsOfDay() {
  return static_cast<std::int32_t>(((dayStart_ + now_) % microsPerDay) / 10000);
}

// Exactly on a boundary this gives a full 10000, not 0, so sleeping for the result moves the clock
// on; 3000 micros past one it gives 7000.
std::int64_t VirtualClock::microsToNextHundredth() { return 10000 - (dayStart_ + now_) % 10000; }

std::int64_t VirtualClock::microsToHundredth(std::int32_t hundredth) {
  return microsUntilHundredth((dayStart_ + now_) % microsPerDay, hundredth);
}

void VirtualClock::setTimeOfDayBy(std::int64_t micros) {
  // The remainder of a negative number is negative, so a day is added and the remainder taken
  // again: midnight set back one second becomes 86399000000.
  dayStart_ = ((dayStart_ + micros) % microsPerDay + microsPerDay) % microsPerDay;
}

void HeadlessTerminal::present(const Screen& screen, CursorShape cursor) {
  ++presents_;
  lastCursor_ = cursor;
  // Only a changed screen (or cursor) can make a waiting trigger fire.
  if (screen.version() == checkedVersion_ && cursor == checkedCursor_) return;
  checkedVersion_ = screen.version();
  checkedCursor_ = cursor;
  for (const auto& watch : watchers_) watch(screen, cursor);
  shownText_.clear();
  for (auto it = triggered_.begin(); it != triggered_.end();) {
    if (it->ready ? it->ready(screen) : shownTextOf(screen).find(it->text) != std::string::npos) {
      // Each trigger fires once; several that match the same screen queue their keys in the order
      // they were registered.
      arrived_.insert(arrived_.end(), it->keys.begin(), it->keys.end());
      it = triggered_.erase(it);
    } else {
      ++it;
    }
  }
}

const std::string& HeadlessTerminal::shownTextOf(const Screen& screen) {
  if (!shownText_.empty()) return shownText_;
  constexpr std::size_t line = Screen::cols + 1;
  // The newline left at the end of each row keeps a searched text from matching across two rows.
  shownText_.assign(Screen::rows * line, '\n');
  for (int row = 1; row <= Screen::rows; ++row) {
    const Cell* cells = screen.rowCells(row);
    char* text = &shownText_[static_cast<std::size_t>(row - 1) * line];
    for (int col = 0; col < Screen::cols; ++col) text[col] = static_cast<char>(cells[col].ch);
  }
  return shownText_;
}

void HeadlessTerminal::deliverDue(std::deque<std::string>& keys) {
  while (!timed_.empty() && timed_.front().at <= clock_.now()) {
    arrived_.insert(arrived_.end(), timed_.front().keys.begin(), timed_.front().keys.end());
    timed_.erase(timed_.begin());
  }
  if (arrived_.empty()) return;
  keys.insert(keys.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
}

WaitResult HeadlessTerminal::wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) {
  ++waits_;
  const std::size_t before = keys.size();
  deliverDue(keys);
  // Compared with the earlier size because the caller's queue may already hold keys; only a new
  // arrival prevents the sleep.
  if (timeoutMicros != 0 && keys.size() == before) {
    ++sleeps_;
    if (waitedFor_.empty() || waitedFor_.back() != expected_) waitedFor_.push_back(expected_);
    // Without a deadline only a key ends the wait: the clock runs to the next typed one, or
    // past the test's deadline when none will come.
    std::int64_t until = timeoutMicros > 0 ? clock_.now() + timeoutMicros : deadline_ + 1;
    if (!timed_.empty()) until = std::min(until, std::max(timed_.front().at, clock_.now()));
    clock_.sleepUntil(until);
    deliverDue(keys);
  }
  // The test is strict, which is why an endless wait sleeps to one microsecond past the deadline:
  // it then ends the program with status 99.
  if (clock_.now() > deadline_) return WaitResult{true, 99};
  return {};
}

void HeadlessTerminal::type(const std::vector<std::string>& keys) {
  arrived_.insert(arrived_.end(), keys.begin(), keys.end());
}

void HeadlessTerminal::typeAt(double seconds, const std::vector<std::string>& keys) {
  timed_.push_back({static_cast<std::int64_t>(seconds * 1e6), keys});
  // Stable, so keys due at the same moment keep the order of the calls.
  std::stable_sort(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
}

void HeadlessTerminal::typeWhen(std::function<bool(const Screen&)> ready, const std::vector<std::string>& keys) {
  triggered_.push_back({std::move(ready), {}, keys});
  // Makes the next present run its checks even if the screen has not changed since the last one.
  checkedVersion_ = ~std::uint64_t{0};
}

void HeadlessTerminal::onPresent(std::function<void(const Screen&, CursorShape)> watch) {
  watchers_.push_back(std::move(watch));
  checkedVersion_ = ~std::uint64_t{0};
}

void HeadlessTerminal::typeOnceShown(Screen& shown, const std::vector<std::string>& keys) {
  typeWhen(
      [&shown](const Screen& screen) {
        // Written through a reference, so the caller's screen must outlive the trigger.
        shown = screen;
        return true;
      },
      keys);
}

void HeadlessTerminal::typeWhenShown(const std::string& text, const std::vector<std::string>& keys) {
  triggered_.push_back({nullptr, text, keys});
  checkedVersion_ = ~std::uint64_t{0};
}

int Headless::runToExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    // Other exceptions pass through to the test.
    return exit.status;
  }
  return -1;
}

std::string extendedKey(unsigned char scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

std::vector<std::string> keysOf(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> entry(const std::string& text) {
  auto keys = keysOf(text);
  keys.emplace_back("\r");
  return keys;
}

}  // namespace nova::test
