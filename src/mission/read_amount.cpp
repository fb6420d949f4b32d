#include "console/console.h"
#include "console/single.h"
#include "mission/stages.h"

namespace nova {

std::optional<float> readAmount(Console& console, std::string_view prompt) {
  console.setColor(14);
  console.spaces(10);
  console.print(prompt);
  console.setColor(15);
  const std::string typed = console.inputLine();
  const std::optional<double> value = console.checkedValueOf(typed);
  console.setColor(14);
  if (!value) return std::nullopt;
  return tryStore(*value);
}

}  // namespace nova
