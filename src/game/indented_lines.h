// Lines placed by the blanks before them, in the colour set: most of what the screens print
// below their headings.
#pragma once

#include <string_view>

namespace nova {

class Console;

// `blanks` blanks, `text`, and the line end.
void printIndented(Console& console, int blanks, std::string_view text);
// `blanks` blanks, a text, a number (with its sign place and one blank after it), a text, and
// the line end.
void printNumberSentence(Console& console, int blanks, std::string_view before, float number,
                         std::string_view after);

}  // namespace nova
