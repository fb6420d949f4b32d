// The key click every screen plays when it takes a key: three short tones.
#pragma once

namespace nova {

class Console;

// Three tones of 300, 250 and 200 Hz, half a clock tick each.
void keyClick(Console& console);

}  // namespace nova
