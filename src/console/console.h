// The console service the game calls for everything it shows, reads, times and
// plays. It owns the screen model, the waiting keys, the random source and the tone
// timeline, and reaches the world only through Terminal, Clock and Speaker.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/fault.h"
#include "console/line_editor.h"
#include "console/random.h"
#include "console/screen.h"

namespace nova {

class Console {
 public:
  Console(Terminal& terminal, Clock& clock, Speaker& speaker);

  void setTextMode();
  void clear();
  void setColor(int foreground);
  void setColor(int foreground, int background);
  void setColor(int foreground, int background, int border);
  void locate(int row, int col);
  void print(std::string_view text);
  void printLine(std::string_view text = {});
  void printNumber(float x);
  void printNumberLine(float x);
  void spaces(int n);

  // The oldest waiting key, or the empty text; never waits.
  std::string pollKey();
  // "? ", the line editor until Enter, the entry's value as a text.
  std::string inputLine();
  double valueOf(std::string_view text);
  // The value of a typed text, or nothing where valueOf would raise a fault.
  std::optional<double> checkedValueOf(std::string_view text);

  float clock();
  void tone(int frequency, float ticks);
  float random(float x);
  void seedRandom(double v);
  [[noreturn]] void end();

  // The body of a loop that waits a moment: show the screen, then sleep until the next key or
  // the clock's next hundredth. The loop around it reads and polls exactly as a busy loop
  // would; the process only sleeps in between.
  void idle();
  // The same for a wait on the clock, after the reading that found it not yet over: sleep
  // until the next key or the first instant at which a reading will be `seconds` after the
  // reading `mark` (elapsedSince), so that the loop's next reading ends the wait.
  void idle(float mark, float seconds);
  // Where a wait or a key loop of the game begins: what it waits for, for the terminal (see
  // Terminal::expect). The line entry and the error procedure say it themselves.
  void expect(KeyWait what);

  // The body of a key loop, which nothing but a key ends: show the screen, then sleep until a
  // key, a window event or a signal, however long that takes.
  void idleUntilKey();
  // Shows the screen as it stands, without waiting: the last screen of a game that stops
  // where no wait of its own would show it (a replay whose recording stops there).
  void show() { terminal_.present(screen_, cursor_); }

  // The error procedure: message, "Hit any key to return to system", a key, the end.
  [[noreturn]] void fail(FaultKind kind);
  // Where the program is, for the note after an error message.
  void setLocation(std::string_view where) { location_ = where; }

  const Screen& screen() const { return screen_; }
  const RandomSource& randomSource() const { return random_; }

 private:
  void fit(std::size_t length);
  void writeText(std::string_view text);
  void takeArrivedKeys(std::int64_t timeoutMicros);
  std::int64_t microsUntilElapsed(float mark, float seconds);
  std::string nextKeyBlocking(CursorShape shape);
  void discardKeys();
  void beep() { terminal_.bell(); }
  // The line editor of inputLine, until Enter; returns the entry.
  std::string editLine();
  // One key into the editor; a character takes the characters typed ahead behind it along.
  LineEditor::Effect editWith(LineEditor& editor, const std::string& key);
  [[noreturn]] void breakProgram();
  [[noreturn]] void hitAnyKeyAndExit(int status);

  Terminal& terminal_;
  Clock& clock_;
  Speaker& speaker_;
  Screen screen_;
  RandomSource random_;
  std::deque<std::string> keys_;
  CursorShape cursor_ = CursorShape::Hidden;
  bool textMode_ = false;
  bool inEntry_ = false;  // the line editor is running: the type-ahead store is larger
  std::int64_t toneEnd_ = 0;
  std::int32_t lastReading_ = 0;  // the hundredths of day of the last Console::clock
  KeyWait expected_ = KeyWait::Nothing;
  std::string location_ = "the game";
};

}  // namespace nova
