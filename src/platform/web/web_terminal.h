// The browser's terminal: presents the screen model by sending the page what changed since the
// last present (screen_changes.h), and takes the keys the page's events bring (keyboard, paste, the
// on-screen keypad, the test hook). One is active at a time, for the run of one game; the
// page's events reach it through the functions exported in web_terminal.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "console/devices.h"
#include "console/screen.h"
#include "platform/web/screen_changes.h"

namespace nova {

class WebTerminal : public Terminal {
 public:
  WebTerminal();
  ~WebTerminal() override;
  WebTerminal(const WebTerminal&) = delete;
  WebTerminal& operator=(const WebTerminal&) = delete;

  void present(const Screen& screen, CursorShape cursor) override;
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;
  void bell() override;
  // Tells the page, which decides by it what a tap on the screen does.
  void expect(KeyWait what) override;

  // A key text that has arrived from the page, for the next wait.
  void arrive(std::string key) { arrived_.push_back(std::move(key)); }
  // The terminal of the game that is running; null between games.
  static WebTerminal* active();

 private:
  ScreenChanges changes_;
  std::deque<std::string> arrived_;
};

}  // namespace nova
