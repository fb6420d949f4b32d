#include "console/console.h"
#include "console/single.h"
#include "game/palette.h"
#include "mission/stages.h"

namespace nova {

using namespace palette;

std::optional<float> readAmount(Console& console, std::string_view prompt) {
  console.setColor(yellow);
  console.spaces(10);
  console.print(prompt);
  console.setColor(white);
  const std::string typed = console.inputLine();
  const std::optional<double> value = console.checkedValueOf(typed);
  console.setColor(yellow);
  if (!value) return std::nullopt;
  return tryStore(*value);
}

void printNumberSentence(Console& console, int blanks, std::string_view before, float number,
                         std::string_view after) {
  console.spaces(blanks);
  console.print(before);
  console.printNumber(number);
  console.printLine(after);
}

}  // namespace nova
