#include "mission/destruction.h"

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "game/palette.h"
#include "game/waits.h"
#include "mission/voyage.h"
#include "pictures/destruction_frames.h"

namespace nova {

namespace {

constexpr int eventColour = palette::lightGreen, effectColour = palette::lightCyan,
              verdictColour = palette::white;
constexpr int starColour = palette::lightGrey, shipColour = palette::yellow;
constexpr int firstFrameRow = 5, frameIndent = 8;
constexpr int headingColumn = 18;

// The colour a character demands; a blank shows the background in any colour (0 here).
constexpr int colourOf(char c) {
  if (c == ' ') return palette::black;
  return isStarGlyph(c) ? starColour : shipColour;
}

// Runs of characters go out in one print each; blanks ride along with the run before them,
// so the colour changes only where stars and ship meet. `colour` is the one in force.
void drawRow(Console& console, std::string_view row, int& colour) {
  console.spaces(frameIndent);
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int wanted = colourOf(row[i]);
    if (wanted == 0 || wanted == colour) continue;
    if (i > runStart) console.print(row.substr(runStart, i - runStart));
    console.setColor(wanted);
    colour = wanted;
    runStart = i;
  }
  console.printLine(row.substr(runStart));
}

}  // namespace

ScreenId DestructionAnimation::play(Console& console) {
  console.clear();
  console.locate(1, headingColumn);
  console.setColor(eventColour);
  console.print(textOf(VoyageEvent::AsteroidStorm).name);
  console.setColor(effectColour);
  console.printLine("Shields inoperative!");
  console.locate(3, headingColumn);
  console.setColor(verdictColour);
  console.printLine("Your ship was destroyed");
  console.setColor(starColour);

  int colour = starColour;
  bool first = true;
  for (const DestructionFrame& frame : destructionFrames) {
    // Every row is written whole, blanks too, so each frame replaces the last one entirely.
    console.locate(firstFrameRow, 1);
    for (std::string_view row : frame) drawRow(console, row, colour);
    // The intact ship stays for a second and a half before it breaks up.
    for (int wait = 0; wait < (first ? 3 : 1); ++wait) waitHalfSecond(console);
    first = false;
  }
  return ScreenId::MissionEnd;
}

}  // namespace nova
