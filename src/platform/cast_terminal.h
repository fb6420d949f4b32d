// A terminal that is a file: every screen shown becomes an event of an asciicast (version 2,
// JSON lines), written as the bytes an xterm-256 terminal of 80x25 would be sent to show it,
// with only the changed cells drawn, colours and cursor included, at the time `now` gives.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/screen.h"

namespace nova {

class CastTerminal : public Terminal {
 public:
  // Writes the header at once. `now` is the time of a screen, in microseconds from the start;
  // `startedAt` the cast's Unix timestamp; an idle limit above 0 is told in the header
  // (idle_time_limit), the times `now` gives having been shortened by it already.
  CastTerminal(std::FILE* out, std::function<std::int64_t()> now, long long startedAt,
               const std::string& title, std::int64_t idleTimeLimitMicros = 0);

  void present(const Screen& screen, CursorShape cursor) override;
  WaitResult wait(std::int64_t /*timeoutMicros*/, std::deque<std::string>& /*keys*/) override { return {}; }
  void bell() override { event("\a"); }
  // A cast shows the screens; what the game waits for shows on them.
  void expect(KeyWait /*what*/) override {}

  // Whether `firstBytes` begin as this game's casts do (a file it may write over).
  static bool isOwnCast(std::string_view firstBytes);

  // True while every write has succeeded.
  bool good() const { return good_; }

  // The bytes that take a terminal from showing `shown` (with the cursor shown as `shownCursor`
  // at the same place) to `screen`. `full` draws every cell.
  struct Shown {
    std::array<Cell, Screen::rows * Screen::cols> cells{};
    CursorShape cursor = CursorShape::Hidden;
    int cursorRow = 0, cursorCol = 0;
    bool any = false;  // nothing shown yet
  };
  static std::string update(Shown& shown, const Screen& screen, CursorShape cursor);
  // The cursor's part of it, after the cells: `drew` when cells were drawn (and the terminal's
  // cursor moved with them).
  static std::string updateCursor(Shown& shown, const Screen& screen, CursorShape cursor, bool drew);

 private:
  void event(const std::string& text);

  std::FILE* out_;
  std::function<std::int64_t()> now_;
  Shown shown_;
  bool good_ = true;
};

}  // namespace nova
