/*
 * Takes a waypoint out of use step by step: whatever navigates to it ends first, then the routes
 * drop it, and only then do the store, the name index and the saved file change. Route records are
 * read here under the global data lock.
 */
#include "screens/waypoints/details/waypoint_delete.h"

#include <algorithm>

#include "frame/base/critical_section.h"
#include "frame/device/memory_dat.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "screens/waypoints/edit/route_upkeep.h"

namespace ostrel {
namespace {

bool RouteHasWaypoint(const RouteRecord& route, int waypoint) {
  // A route has one point more than legs, so legCount 3 checks points 0 to 3; the clamp keeps an
  // out-of-range count inside the array.
  const int points = std::clamp<int>(route.legCount + 1, 0, kRoutePoints);
  for (int p = 0; p < points; ++p)
    if (route.points[p].kind == kRoutePointWaypoint && route.points[p].waypoint == waypoint) return true;
  return false;
}

}  // namespace

bool IsWaypointInAnyRoute(int waypoint) {
  CriticalSectionGuard lock(GlobalDataLock());
  for (const RouteRecord& route : GetRouteRecords())
    if (route.inUse != 0 && RouteHasWaypoint(route, waypoint)) return true;
  return false;
}

bool DeleteWaypointEverywhere(int waypoint) {
  if (GetDestinationWaypoint() == waypoint) ClearGoto();
  if (IsWaypointInAnyRoute(waypoint)) {
    // One walk over the routes: the active route stops first, then the
    // waypoint leaves every route that lists it.
    int active = -1;
    bool stop = false;
    {
      // The lock covers only the lookup and is released before navigation stops. GetActiveRoute
      // sets the index that the right side of the && then uses.
      CriticalSectionGuard lock(GlobalDataLock());
      stop = GetActiveRoute(active) && RouteHasWaypoint(GetRouteRecords()[size_t(active)], waypoint);
    }
    if (stop) StopRouteNavigation();
    RemoveWaypointFromRoutes(waypoint);
  }
  if (GetDestinationWaypoint() == waypoint) return false;  // still the target of a backtrack
  if (WaypointStore::Delete(waypoint) == 0) return false;
  WaypointNameIndex::Remove(int16_t(waypoint));
  SaveMemoryDat();
  return true;
}

}  // namespace ostrel
