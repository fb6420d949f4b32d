/*
 * Prompts for one amount and turns the typed text into a single, giving nothing if either the
 * reading or the narrowing fails.
 */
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
  // Restored before either return.
  console.setColor(yellow);
  if (!value) return std::nullopt;
  return toSingleIfFits(*value);
}

}  // namespace nova
