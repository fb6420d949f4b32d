// A plain ncurses program for the benchmarks to hold the game against: it draws the game's title
// screen (the same text, colours and places, from the title's own art) as any ncurses program
// would, initscr, the cells, refresh, and with --marquee then steps the credits line every 1/8 s
// by ncurses' own diffed refresh. Without it the frame stands until a key. With --echo it
// shows the game's first entry instead and echoes each key typed there, as an echo loop would.
// A signal ends it.
//
// It uses nothing of the C++ library at run time, so it loads ncurses and the C library alone.
#include <ncurses.h>

#include <cstring>

#include "flow/title_art.h"
#include "game/palette.h"
#include "platform/terminal_palette.h"

namespace {

using namespace nova;
using namespace nova::title_art;

// One colour pair per foreground and background, made when first used.
short pairs[16][16];  // NOLINT(cppcoreguidelines-avoid-c-arrays): a plain program's table
short nextPair = 1;

int look(int fg, int bg) {
  short& pair = pairs[fg][bg];
  if (pair == 0) {
    const auto& colours = COLORS >= 256 ? terminal_palette::xterm256 : terminal_palette::ansi16;
    init_pair(nextPair, colours[static_cast<std::size_t>(fg)], colours[static_cast<std::size_t>(bg)]);
    pair = nextPair++;
  }
  return COLOR_PAIR(pair);
}

// Rows and columns from 1, as the game counts them.
void put(int row, int col, std::string_view text, int fg, int bg = palette::black) {
  attrset(look(fg, bg));
  mvaddnstr(row - 1, col - 1, text.data(), static_cast<int>(text.size()));
}

void drawTitle() {
  bkgdset(static_cast<chtype>(look(palette::white, palette::black)) | ' ');
  erase();
  put(2, 17, "Another release from", palette::white);
  for (const LogoRow& row : producerLogo) put(row.row, row.column, row.text, row.colour);
  put(14, 10, "Alias:-", palette::white);
  put(15, 11, firstAlias, palette::yellow);
  put(16, 9, "& ", palette::yellow);
  put(16, 11, secondAlias, palette::yellow);
  put(17, 61, "Productions", palette::lightCyan);
  put(19, 31, "Press 'S' to Start", palette::lightCyan);
  for (const DripColumn& drip : dripMarks) {
    put(drip.bangRow, drip.column, "!", palette::lightRed);
    for (const int row : drip.dotRows) {
      if (row != 0) put(row, drip.column, ".", palette::lightRed);
    }
    if (drip.commaRow != 0) put(drip.commaRow, drip.column, ",", palette::lightRed);
  }
  put(21, 1, "[  ]", palette::white, palette::blue);
  put(21, 77, "[  ]", palette::white, palette::blue);
  put(22, 2, "[", palette::white, palette::blue);
  put(22, 79, "]", palette::white, palette::blue);
}

// The credits line's three windows, as the title shows them: its last two characters in the
// left box, characters 77 and 78 in the right one, 1 to 76 along the band.
// (string_view's own substr could throw, which would bring in the C++ library.)
void showMarquee(const char* text) {
  put(21, 2, std::string_view(text + marqueeLength - 2, 2), palette::yellow, palette::blue);
  put(21, 78, std::string_view(text + 76, 2), palette::yellow, palette::blue);
  put(22, 3, std::string_view(text, 76), palette::yellow, palette::blue);
}

}  // namespace

// The first entry's prompt, where the game has it, and every key typed after it, refreshed
// key by key.
void echoLoop() {
  bkgdset(static_cast<chtype>(look(palette::white, palette::black)) | ' ');
  erase();
  put(10, 11, "To Engines ? ", palette::yellow);
  refresh();
  attrset(look(palette::white, palette::black));
  int col = 24;
  for (int key = getch(); key != ERR; key = getch()) {
    if (key < ' ' || key > '~' || col > 80) continue;
    mvaddch(9, col++ - 1, static_cast<chtype>(key));
    refresh();
  }
}

int main(int argc, char** argv) {
  const bool marquee = argc > 1 && std::strcmp(argv[1], "--marquee") == 0;
  const bool echo = argc > 1 && std::strcmp(argv[1], "--echo") == 0;
  char text[marqueeLength];  // NOLINT(cppcoreguidelines-avoid-c-arrays): no std::string here
  std::size_t at = 0;
  for (const std::string_view piece : marqueePieces) {
    std::memcpy(text + at, piece.data(), piece.size());
    at += piece.size();
  }

  initscr();
  start_color();
  cbreak();
  noecho();
  curs_set(0);
  if (echo) {
    echoLoop();
    endwin();
    return 0;
  }
  drawTitle();
  showMarquee(text);
  refresh();
  timeout(marquee ? 125 : -1);
  while (getch() == ERR) {
    // One step: the text moves left by one, and refresh sends what changed.
    char first = text[0];
    std::memmove(text, text + 1, marqueeLength - 1);
    text[marqueeLength - 1] = first;
    showMarquee(text);
    refresh();
  }
  endwin();
  return 0;
}
