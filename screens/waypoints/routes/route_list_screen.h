// The route list, as far as it stands: a "Route List" screen that the mark
// screen opens in add mode with the waypoint it has just stored, so that the
// user can append it to a route. It keeps its mode and that waypoint and
// closes on ESC and the device keys; its rows and commands are not here yet.
#pragma once
#include <cstdint>

#include "ui/titled_screen.h"

namespace ostrel {

class RouteListScreen : public TitledScreen {
 public:
  // (x, y) are not used; add mode appends `waypoint` (-1 none) to the route
  // the user picks.
  static RouteListScreen* RouteListScreenAt(int x, int y, uint8_t addMode, int16_t waypoint);

  bool AddMode() const { return addMode_ != 0; }
  int16_t WaypointToAdd() const { return waypointToAdd_; }

 private:
  RouteListScreen(uint8_t addMode, int16_t waypoint);

  uint8_t addMode_;
  int16_t waypointToAdd_;
};

}  // namespace ostrel
