// One line of the mission reports: a text, a number and a text, placed by blanks.
#pragma once

#include <string_view>

namespace nova {

class Console;

// `blanks` blanks, a text, a number (with its sign place and one blank after it), a text, and
// the line end.
void printNumberSentence(Console& console, int blanks, std::string_view before, float number,
                         std::string_view after);

}  // namespace nova
