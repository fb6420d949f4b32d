// Numbers as the game keeps them: fields are single precision, arithmetic between
// stores runs in extended precision (Extended: a 64-bit significand), and every store goes through
// toSingleChecked(), which refuses what single precision cannot hold.
#pragma once

#include <optional>

#include "console/extended.h"

namespace nova {

// Rounds to nearest single; a value beyond the single range (or not a number) is an Overflow fault.
float toSingleChecked(Extended value);
// The same test without the fault, for the player's own typing.
std::optional<float> toSingleIfFits(Extended value);

// The largest whole number not above x.
Extended floorOf(Extended x);
// x / y; y == 0 is a Division by zero fault.
Extended divide(Extended x, Extended y);
// Square root; a negative argument is an Overflow fault (an invalid operation).
Extended squareRoot(Extended x);

}  // namespace nova
