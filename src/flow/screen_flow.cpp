/*
 * Runs the game as a loop in which every screen function returns the ScreenId to run next, and run
 * feeds that value back into step. The stages that need the mission's figures receive the same
 * mission_ member, so what one of them stores, such as the days runArrival writes, is there for
 * those that follow.
 */
#include "flow/screen_flow.h"

#include "console/console.h"
#include "flow/screens.h"
#include "mission/destruction.h"
#include "mission/stages.h"

namespace nova {

ScreenId ScreenFlow::step(ScreenId id) {
  // Set before the screen runs, so the console already holds this screen's name if a fault is
  // raised inside it.
  console_.setLocation(screenName(id));
  switch (id) {
    // One stored number, deliberately shared: the title's step mark, the menu's pulse step
    // and the landing's gravity level.
    case ScreenId::Title: return showTitleScreen(console_, mission_.gravityOrStep);
    case ScreenId::Menu: return showMissionMenu(console_, mission_.gravityOrStep);
    case ScreenId::Instructions: return showInstructions(console_);
    case ScreenId::ShareNotice: return showShareNotice(console_);
    case ScreenId::CashNotice: return showCashNotice(console_);
    case ScreenId::Farewell: return showFarewell(console_);
    case ScreenId::Distribution: return runDistribution(console_, mission_);
    case ScreenId::InFlight: return runInFlight(console_, mission_);
    case ScreenId::Destruction: return DestructionAnimation::play(console_);
    case ScreenId::Arrival: return runArrival(console_, mission_);
    case ScreenId::Drift: return runDrift(console_, mission_);
    case ScreenId::Orbit: return runOrbit(console_, mission_);
    case ScreenId::Crater: return runCrater(console_, mission_);
    case ScreenId::ShootingStar: return runShootingStar(console_, mission_);
    case ScreenId::Landed: return runLanded(console_, mission_);
    case ScreenId::MissionEnd: return runMissionEnd(console_);
    case ScreenId::ProgramEnd: break;
  }
  // Reached through the break for ProgramEnd, which ends the loop in run.
  return ScreenId::ProgramEnd;
}

void ScreenFlow::run() {
  try {
    ScreenId id = ScreenId::Title;
    while (id != ScreenId::ProgramEnd) id = step(id);
  } catch (const Fault& fault) {
    console_.fail(fault.kind);
  }
  // Since run is [[noreturn]], this call must not come back; play in main.cpp takes the exit
  // status from a ProgramExit caught around run.
  console_.end();
}

}  // namespace nova
