// Route changes that follow from waypoint changes: a waypoint taken out of
// the routes, the legs of a route computed again from the waypoints' present
// positions, and the clean-up of waypoints that only served routes. Each
// runs under the global data lock as one step. None writes MEMORY.DAT.
//
// Legs are rebuilt from consecutive points with GreatCircle; a leg the route
// store refuses (equal ends, 0.5 m or shorter) is left out and the next leg
// starts from the same point. A route that keeps no leg stays deleted.
#pragma once
#include <vector>

#include "navigation/stores/route_store.h"

namespace ostrel {

// Points 0..legs of a route in use in stored order; empty for a free route
// or one outside 0..19.
std::vector<RoutePointRef> StoredRoutePoints(int route);

// Builds a free route from the points in order: one great-circle leg per
// consecutive pair, a refused leg left out (the next leg starts from the
// same point, so no leg ever names a point it does not start from), then
// commits it. 1 when the route is in use; 0 when fewer than two points or
// no leg was taken (the route stays free).
int BuildRouteFromPoints(int route, const std::vector<RoutePointRef>& points);

// Takes the waypoint out of every route that has it among its points: such
// a route is built again from its other points (reversed again when it was
// reversed, starting at its first leg). Routes without the waypoint are left
// as they are. Route navigation stops when the active route is gone or has
// fewer than two legs.
void RemoveWaypointFromRoutes(int waypoint);

// Recomputes all legs of a route in use from the present waypoint positions.
// The route is stored anew in travel order (no longer reversed); the active
// leg is kept while the route is being followed and that leg is not its
// last, otherwise the route starts again at its first leg.
void RebuildRouteLegs(int route);
// RebuildRouteLegs of every route in use that has the waypoint among its
// points.
void RebuildRoutesWithWaypoint(int waypoint);
// After a waypoint moved: the Goto to it starts again from here, the legs of
// the routes through it are rebuilt, the navigation solution is recomputed.
void FollowMovedWaypoint(int waypoint);

// Deletes the waypoints that the track-to-route command made (icon 0, names
// "Tnn" "P" "nn") when they are neither the destination nor in a route,
// then rebuilds the name index.
void DeleteUnusedTrackRouteWaypoints();

// Deletes the route (when it is in use) together with the waypoints that
// only served it: points made for the route (a non-zero point kind) whose
// waypoint was stored from coordinates (status 2), that are not the
// destination and that no other route lists among its points. The route goes
// first, so no route in use ever names a deleted waypoint; then the name
// index is rebuilt.
void DeleteRouteOnlyWaypoints(int route);

}  // namespace ostrel
