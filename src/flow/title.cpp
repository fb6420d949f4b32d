// The title screen: the producer's logo with its drip marks, the authors' aliases, the start
// prompt, and the credits line scrolling through its three windows until S, or Esc and Y.
#include <algorithm>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "flow/screens.h"
#include "flow/title_art.h"
#include "game/palette.h"
#include "game/waits.h"

namespace nova {

namespace {

using namespace title_art;

using namespace palette;

// Shown as red: a cell keeps only the low three bits of its background.
constexpr int questionBackground = lightRed;
constexpr float stepSeconds = 0.125f;

void printAt(Console& console, int row, int column, std::string_view text) {
  console.locate(row, column);
  console.printLine(text);
}

void drawFixedElements(Console& console) {
  console.setColor(white);
  printAt(console, 2, 17, "Another release from");
  for (const LogoRow& row : producerLogo) {
    console.setColor(row.colour);
    printAt(console, row.row, row.column, row.text);
  }
  console.setColor(white);
  printAt(console, 14, 10, "Alias:-");
  console.setColor(yellow);
  printAt(console, 15, 11, firstAlias);
  console.locate(16, 9);
  console.print("& ");
  console.printLine(secondAlias);
  console.setColor(lightCyan);
  printAt(console, 17, 61, "Productions");
  printAt(console, 19, 31, "Press 'S' to Start");
}

void drawDripMarks(Console& console) {
  console.setColor(lightRed);
  for (const DripColumn& drip : dripMarks) {
    printAt(console, drip.bangRow, drip.column, "!");
    for (int row : drip.dotRows) {
      if (row != 0) printAt(console, row, drip.column, ".");
    }
    if (drip.commaRow != 0) printAt(console, drip.commaRow, drip.column, ",");
  }
}

void drawBracketMarks(Console& console) {
  console.setColor(white, blue);
  printAt(console, 21, 1, "[  ]");
  printAt(console, 21, 77, "[  ]");
  printAt(console, 22, 2, "[");
  printAt(console, 22, 79, "]");
}

std::string buildMarquee() {
  std::string text;
  text.reserve(marqueeLength);
  for (std::string_view piece : marqueePieces) text += piece;
  return text;
}

// The three windows: the last two characters in the left box, characters 77 and 78 in the
// right box, characters 1 to 76 along the band.
void showMarquee(Console& console, const std::string& text) {
  printAt(console, 21, 2, std::string_view(text).substr(text.size() - 2));
  printAt(console, 21, 78, std::string_view(text).substr(76, 2));
  console.locate(22, 3);
  console.print(std::string_view(text).substr(0, 76));
  console.locate(1, 1);
}

// Takes the step mark from the clock and waits until 0.125 s have elapsed since it. The mark
// lives in the storage the menu's pulse step shares, which is what the menu finds there.
void waitStep(Console& console, float& mark) {
  mark = console.clock();
  waitSince(console, mark, stepSeconds);
}

enum class QuitAnswer { Yes, No };

// The question stands, reprinted on every pass, until Y or N. Any other key is taken without
// a pause; the loop sleeps only while no key is waiting.
QuitAnswer confirmQuit(Console& console) {
  for (;;) {
    console.setColor(white, questionBackground);
    printAt(console, 22, 30, " Really Quit? (Y/N) ");
    const std::string key = console.pollKey();
    if (keys::isLetter(key, 'n')) return QuitAnswer::No;
    if (keys::isLetter(key, 'y')) return QuitAnswer::Yes;
    if (key.empty()) console.idleUntilKey();
  }
}

}  // namespace

ScreenId showTitleScreen(Console& console, float& stepMark) {
  console.clear();
  console.setTextMode();
  console.setColor(white, black, black);
  console.clear();
  drawFixedElements(console);
  drawDripMarks(console);
  drawBracketMarks(console);
  console.setColor(yellow, blue);

  // S and Esc, and at the question Y and N: no other key does anything here.
  console.expect(KeyWait::Choice);
  std::string marquee = buildMarquee();
  for (;;) {
    showMarquee(console, marquee);
    std::rotate(marquee.begin(), marquee.begin() + 1, marquee.end());

    const std::string key = console.pollKey();
    if (keys::isEscape(key)) {
      if (confirmQuit(console) == QuitAnswer::Yes) {
        console.setColor(white, black, black);
        console.clear();
        return ScreenId::ProgramEnd;
      }
      console.setColor(yellow, blue, black);
    } else if (keys::isLetter(key, 's')) {
      return ScreenId::Menu;
    }
    waitStep(console, stepMark);
  }
}

}  // namespace nova
