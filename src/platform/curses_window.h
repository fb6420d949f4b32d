// The size of the window as ncurses is told it. ncurses takes it from LINES and COLUMNS over
// what the terminal says, as it starts and whenever it resumes after a suspend, so they hold
// the part of the window the game uses for as long as the game holds the terminal, and what
// they were is put back afterwards. That part is limited: ncurses keeps sizes in a short and
// some 80 bytes for every cell of the window.
#pragma once

#include <optional>
#include <string>

namespace nova {

struct WindowSize {
  int rows = 0;
  int cols = 0;
};

// The part of the terminal's window (standard output's) the game uses: the top-left part of a
// window larger than ncurses is given, the game's screen centred there; nothing when the
// terminal tells no size.
std::optional<WindowSize> usedWindow();

// LINES and COLUMNS for ncurses, put back as they were by putBack().
class CursesWindowSize {
 public:
  // Sets them to `size`, or unsets them without one: stale ones are no better than the
  // terminal description's.
  void tell(const std::optional<WindowSize>& size);
  void putBack();

 private:
  // As they were before the first tell().
  std::optional<std::string> savedLines_, savedColumns_;
  bool set_ = false;
};

}  // namespace nova
