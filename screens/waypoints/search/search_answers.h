// The program message with which a search or pick screen answers the screen
// beneath it with a waypoint or map object it chose (the projection's
// reference, a route's point, the street address).
#pragma once
#include <cstdint>

namespace ostrel {

inline constexpr uint16_t kMsgWaypointChosen = 16415;

}  // namespace ostrel
