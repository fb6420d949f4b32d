// The ship breaking apart in an asteroid storm: a heading, then nine frames of 17 rows
// by 60 characters over a field of stars.
#pragma once

#include "game/screen_id.h"

namespace nova {

class Console;

struct DestructionAnimation {
  static ScreenId play(Console& console);
};

}  // namespace nova
