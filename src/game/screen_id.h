// Every screen and mission stage the dispatcher can run.
#pragma once

#include <string_view>

namespace nova {

enum class ScreenId {
  Title,
  Menu,
  Instructions,
  ShareNotice,
  CashNotice,
  Farewell,
  Distribution,
  InFlight,
  Destruction,
  Arrival,
  Drift,
  Orbit,
  Crater,
  ShootingStar,
  Landed,
  MissionEnd,
  ProgramEnd,
};

std::string_view screenName(ScreenId id);

}  // namespace nova
