/*
 * Builds one output line from consecutive console calls, blanks first and the line end last,
 * leaving colour and starting row to the caller.
 */
#include "game/indented_lines.h"

#include "console/console.h"

namespace nova {

void printIndented(Console& console, int blanks, std::string_view text) {
  console.spaces(blanks);
  console.printLine(text);
}

void printNumberSentence(Console& console, int blanks, std::string_view before, float number,
                         std::string_view after) {
  console.spaces(blanks);
  console.print(before);
  console.printNumber(number);
  console.printLine(after);
}

}  // namespace nova
