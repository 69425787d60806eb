// The user waypoints ordered by distance from a position, nearest first, for
// the "nearest waypoints" lists of the waypoint and route screens.
#pragma once
#include <cstdint>

namespace ostrel {

// Writes the ids of the name index (at most kWaypointNameIndexCapacity, so
// ids must hold that many) sorted by ascending distance from lat/lon
// (radians, WGS 84); the count is WaypointNameIndex::Count(). 1, or 0 with
// ids untouched when no waypoint is stored. Every method value sorts by the
// great-circle ordering term.
int SortWaypoints(double lat, double lon, uint8_t method, uint16_t* ids);

// SortWaypoints around the current fix; 0 (ids untouched) without a valid
// fix.
int SortWaypointsNearFix(int32_t method, uint16_t* ids);

}  // namespace ostrel
