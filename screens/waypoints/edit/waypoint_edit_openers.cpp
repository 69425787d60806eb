/*
 * Keeps the one shared set of opener pointers, all null until the setter replaces the whole set by
 * copy.
 */
#include "screens/waypoints/edit/waypoint_edit_openers.h"

namespace ostrel {
namespace {

WaypointEditOpeners& Openers() {
  static WaypointEditOpeners openers;
  return openers;
}

}  // namespace

void SetWaypointEditOpeners(const WaypointEditOpeners& openers) { Openers() = openers; }

const WaypointEditOpeners& GetWaypointEditOpeners() { return Openers(); }

}  // namespace ostrel
