#include "platform/curses_window.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace nova {

namespace {

// The most of a window that ncurses is given: some 80 bytes for every cell of the window
// (three copies of it and their bookkeeping), twice over while it resizes, so a quarter of a
// million cells, more than any real window has, stay within 50 MB.
constexpr int mostCols = 1000;
constexpr int mostRows = 1000;
constexpr int mostCells = 250'000;

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void putBackValue(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

// The part of a window of `rows` x `cols` the game uses.
WindowSize usedPart(int rows, int cols) {
  const int usedCols = std::min(cols, mostCols);
  return {std::min({rows, mostRows, mostCells / usedCols}), usedCols};
}

}  // namespace

std::optional<WindowSize> usedWindow() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return usedPart(size.ws_row, size.ws_col);
}

void CursesWindowSize::tell(const std::optional<WindowSize>& size) {
  if (!set_) {
    savedLines_ = environmentValue("LINES");
    savedColumns_ = environmentValue("COLUMNS");
    set_ = true;
  }
  if (size && size->rows > 0 && size->cols > 0) {
    setenv("LINES", std::to_string(size->rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(size->cols).c_str(), 1);
  } else {
    unsetenv("LINES");
    unsetenv("COLUMNS");
  }
}

void CursesWindowSize::putBack() {
  if (!set_) return;
  putBackValue("LINES", savedLines_);
  putBackValue("COLUMNS", savedColumns_);
  set_ = false;
}

}  // namespace nova
