// Lets GoogleTest print a ScreenId by its name, so a wrong path reads as screens.
#pragma once

#include <ostream>

#include "game/screen_id.h"

namespace nova {

inline void PrintTo(ScreenId id, std::ostream* os) { *os << screenName(id); }

}  // namespace nova
