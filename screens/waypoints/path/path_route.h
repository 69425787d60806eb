// Saving the drawn path as a route: a free route slot, room for the
// path's points among the user waypoints, a name prefix "P##T" (## = 01 to
// 99) that no stored waypoint name begins with, the elevations of the
// points (from the elevation layer, holes filled from the point before, or
// the cursor view's height above the geoid), one stored waypoint per point
// ("P01T01", "P01T02", ...), and the route through those that were stored.
// GUI thread; the stores are changed under the global data lock.
#pragma once
#include <cstdint>

#include "navigation/stores/waypoint_store.h"

namespace ostrel {

// The first route slot 0..19 not in use; -1 when all are.
int FindFreeRouteSlot();
// The path's points fit among the free user waypoint slots.
bool HasRoomForPathWaypoints();
// "P##T" with the first ## from 01 to 99 that begins no stored name; false
// when every one is taken. prefix holds 5 bytes.
bool FindPathNamePrefix(char (&prefix)[5]);
// The cursor view's height less the geoid height at path point 0 (whole
// metres, truncated).
int16_t GetDefaultPathElevation();
// PathElevations for the PathPointCount points.
void FillPathElevations();
// Stores the record (its name: the prefix and the first free two-digit
// number) as a new user waypoint; its slot, or -1 when the store or the
// names are full.
int StorePathWaypoint(WaypointRecord record, const char (&prefix)[5]);
// Stores the path's points and the route through them in slot `route`;
// the number of points stored (no route below 2).
int SavePathToRoute(int route, const char (&prefix)[5]);

}  // namespace ostrel
