// The one text form in which numbers reach the screen: a sign character ('-' or a
// blank), then at most 7 significant digits, exponent form beyond that. Console::printNumber
// adds the one trailing blank.
#pragma once

#include <string>

namespace nova {

std::string numberText(float x);

}  // namespace nova
