/*
 * Turns a ScreenId into the name of its enumerator, which the dispatcher hands to the console as
 * the current location. The views point at string literals, so they stay valid for the whole run.
 */
#include "game/screen_id.h"

namespace nova {

std::string_view screenName(ScreenId id) {
  switch (id) {
    case ScreenId::Title: return "Title";
    case ScreenId::Menu: return "Menu";
    case ScreenId::Instructions: return "Instructions";
    case ScreenId::ShareNotice: return "ShareNotice";
    case ScreenId::CashNotice: return "CashNotice";
    case ScreenId::Farewell: return "Farewell";
    case ScreenId::Distribution: return "Distribution";
    case ScreenId::InFlight: return "InFlight";
    case ScreenId::Destruction: return "Destruction";
    case ScreenId::Arrival: return "Arrival";
    case ScreenId::Drift: return "Drift";
    case ScreenId::Orbit: return "Orbit";
    case ScreenId::Crater: return "Crater";
    case ScreenId::ShootingStar: return "ShootingStar";
    case ScreenId::Landed: return "Landed";
    case ScreenId::MissionEnd: return "MissionEnd";
    case ScreenId::ProgramEnd: return "ProgramEnd";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; a new enumerator
  // needs its own case above.
  return "?";
}

}  // namespace nova
