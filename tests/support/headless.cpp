#include "support/headless.h"

#include <algorithm>

namespace nova::test {

namespace {
constexpr std::int64_t microsPerDay = 86400LL * 1000000;
}

std::int32_t VirtualClock::hundredthsOfDay() {
  return static_cast<std::int32_t>(((dayStart_ + now_) % microsPerDay) / 10000);
}

std::int64_t VirtualClock::microsToNextHundredth() { return 10000 - (dayStart_ + now_) % 10000; }

void HeadlessTerminal::present(const Screen& screen, CursorShape cursor) {
  ++presents_;
  lastCursor_ = cursor;
  // Only a changed screen (or cursor) can make a waiting trigger fire.
  if (screen.version() == checkedVersion_ && cursor == checkedCursor_) return;
  checkedVersion_ = screen.version();
  checkedCursor_ = cursor;
  for (const auto& watch : watchers_) watch(screen, cursor);
  for (auto it = triggered_.begin(); it != triggered_.end();) {
    if (it->ready(screen)) {
      arrived_.insert(arrived_.end(), it->keys.begin(), it->keys.end());
      it = triggered_.erase(it);
    } else {
      ++it;
    }
  }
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
  if (timeoutMicros != 0 && keys.size() == before) {
    // Without a deadline only a key ends the wait: the clock runs to the next typed one, or
    // past the test's deadline when none will come.
    std::int64_t until = timeoutMicros > 0 ? clock_.now() + timeoutMicros : deadline_ + 1;
    if (!timed_.empty()) until = std::min(until, std::max(timed_.front().at, clock_.now()));
    clock_.sleepUntil(until);
    deliverDue(keys);
  }
  if (clock_.now() > deadline_) return WaitResult{true, 99};
  return {};
}

void HeadlessTerminal::type(const std::vector<std::string>& keys) {
  arrived_.insert(arrived_.end(), keys.begin(), keys.end());
}

void HeadlessTerminal::typeAt(double seconds, const std::vector<std::string>& keys) {
  timed_.push_back({static_cast<std::int64_t>(seconds * 1e6), keys});
  std::stable_sort(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
}

void HeadlessTerminal::typeWhen(std::function<bool(const Screen&)> ready, const std::vector<std::string>& keys) {
  triggered_.push_back({std::move(ready), keys});
  checkedVersion_ = ~std::uint64_t{0};
}

void HeadlessTerminal::onPresent(std::function<void(const Screen&, CursorShape)> watch) {
  watchers_.push_back(std::move(watch));
  checkedVersion_ = ~std::uint64_t{0};
}

void HeadlessTerminal::typeOnceShown(Screen& shown, const std::vector<std::string>& keys) {
  typeWhen(
      [&shown](const Screen& screen) {
        shown = screen;
        return true;
      },
      keys);
}

void HeadlessTerminal::typeWhenShown(const std::string& text, const std::vector<std::string>& keys) {
  typeWhen(
      [text, rows = std::string()](const Screen& screen) mutable {
        rows.clear();
        for (int row = 1; row <= Screen::rows; ++row) {
          for (int col = 1; col <= Screen::cols; ++col) rows.push_back(static_cast<char>(screen.cell(row, col).ch));
          rows.push_back('\n');
        }
        return rows.find(text) != std::string::npos;
      },
      keys);
}

int Headless::runToExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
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
