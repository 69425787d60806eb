/*
 * Copies the given position, so the caller's object need not outlive the constructor.
 */
#include "screens/waypoints/waypoint_mark_screen.h"

namespace ostrel {

WaypointMarkScreen::WaypointMarkScreen(const char* title, const MarkPosition* position)
    : TitledScreen(title, true) {
  if (position) position_ = *position;
}

}  // namespace ostrel
