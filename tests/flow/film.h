// A film of the screens a test's game showed: a copy of the screen each time the game
// presented a changed one, so a test can look at the n-th step of a looping screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/screen.h"
#include "support/headless.h"

namespace nova::test {

struct Film {
  std::vector<Screen> frames;
  std::uint64_t lastVersion = ~std::uint64_t{0};
};

// Starts filming; every screen the console presents that differs from the last one is kept.
inline std::shared_ptr<Film> startFilm(Headless& h) {
  auto film = std::make_shared<Film>();
  h.terminal.onPresent([film](const Screen& screen, CursorShape) {
    if (screen.version() != film->lastVersion) {
      film->lastVersion = screen.version();
      film->frames.push_back(screen);
    }
  });
  return film;
}

// Keys that arrive once the film holds `count` frames; call after startFilm.
inline void typeAtFrame(Headless& h, const std::shared_ptr<Film>& film, std::size_t count,
                        const std::vector<std::string>& keys) {
  h.terminal.typeWhen([film, count](const Screen&) { return film->frames.size() >= count; }, keys);
}

// The text of `length` cells of a row from `column` on.
inline std::string cellsOf(const Screen& screen, int row, int column, int length) {
  return screen.rowText(row).substr(column - 1, length);
}

}  // namespace nova::test
