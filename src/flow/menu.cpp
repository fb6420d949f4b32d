// The mission menu, the hub between missions, and the instructions page before a mission.
#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "console/single.h"
#include "flow/screens.h"
#include "game/indented_lines.h"
#include "game/key_click.h"
#include "game/mission_header.h"
#include "game/palette.h"
#include "game/waits.h"
#include "pictures/picture.h"
#include "pictures/pictures.h"

namespace nova {

namespace {

using namespace palette;

constexpr float pulseSeconds = 0.1f;

void drawMenu(Console& console) {
  console.clear();
  console.setTextMode();
  console.setColor(white, black, cyan);
  console.clear();

  console.locate(2, 31);
  console.printLine("Novacaduceus v1.2");
  console.setColor(lightCyan);
  console.locate(3, 31);
  console.printLine("~~~~~~~~~~~~~~~~~");
  console.locate(7, 1);
  drawPicture(console, ShipPicture);
  drawPicture(console, GroundLine);
  // After the ship: its row on screen row 9 starts with blanks that would erase it.
  console.setColor(lightGreen);
  console.locate(9, 5);
  console.printLine("Ready to take off!");
  console.setColor(white);
  console.locate(19, 1);
  printIndented(console, 29, "Press <ESC> to Quit");
  printIndented(console, 31, "Making <C>ash");
  printIndented(console, 30, "<S>hareware Info");
}

// The colour the prompt takes from the next print on: 15, 7, 8, 8, 7, 15 for steps 1 to 6.
// Any other value, a clock reading left by the title screen or a gravity level of 7 or more,
// changes nothing.
void setPulseColour(Console& console, float step) {
  if (step == 1 || step == 6)
    console.setColor(white);
  else if (step == 2 || step == 5)
    console.setColor(lightGrey);
  else if (step == 3 || step == 4)
    console.setColor(grey);
}

struct MenuChoice {
  char letter;
  ScreenId next;
};

inline constexpr std::array<MenuChoice, 4> menuChoices{{
    {'y', ScreenId::Instructions},
    {'n', ScreenId::Distribution},
    {'c', ScreenId::CashNotice},
    {'s', ScreenId::ShareNotice},
}};

struct InstructionLine {
  int colour;
  std::string_view text;
};

inline constexpr std::array<InstructionLine, 14> instructionLines{{
    {yellow, ""},
    {yellow, "      You are about to embark on a mission to a distant planet in urgent"},
    {yellow, "  need of medical supplies. First, You must get your ship ready for the"},
    {yellow, "  trip by allocating some of the ships energy to the engines, shields and"},
    {yellow, "  life support. You are then put to sleep for the main part of the trip,"},
    {yellow, "  after which you will get a report of the events on the way. You must"},
    {yellow, "  then land on the planet!"},
    {yellow, ""},
    {lightGreen, "  Will you survive the trip?, or be destroyed in an asteroid storm?"},
    {lightGreen, ""},
    {lightGreen, "  Will you land ok? or will you make a new crater or shooting star?"},
    {lightGreen, ""},
    {lightRed, "  Only one way to find out...   Play the game.... "},
    {lightRed, ""},
}};

}  // namespace

ScreenId showMissionMenu(Console& console, float& pulseStep) {
  drawMenu(console);
  console.expect(KeyWait::Choice);
  // Not set on entry: the shared storage decides where the pulse starts.
  for (;;) {
    console.locate(5, 30);
    console.printLine("Instructions (Y/N) ?");
    setPulseColour(console, pulseStep);
    pulseStep = toSingleChecked(static_cast<Extended>(pulseStep) + 1);
    if (pulseStep > 6) pulseStep = 1;
    // A step of the key loop, not a pause: keys are taken after it.
    waitSince(console, console.clock(), pulseSeconds);

    const std::string key = console.pollKey();
    if (key.empty()) continue;
    keyClick(console);
    for (const MenuChoice& choice : menuChoices) {
      // cppcheck-suppress useStlAlgorithm  // a lookup in the table reads plainer as a loop
      if (keys::isLetter(key, choice.letter)) return choice.next;
    }
    if (keys::isEscape(key)) return ScreenId::Farewell;
  }
}

ScreenId showInstructions(Console& console) {
  console.clear();
  drawMissionHeader(console);
  for (const InstructionLine& line : instructionLines) {
    console.setColor(line.colour);
    console.printLine(line.text);
  }
  console.setColor(lightCyan);
  printIndented(console, 28, "Press any key to play");
  return waitForKey(console) ? ScreenId::Farewell : ScreenId::Distribution;
}

}  // namespace nova
