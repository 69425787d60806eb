/*
 * Tells whether a new Goto displaces a running target, and prepares the temporary waypoints before
 * starting one.
 */
#include "navigation/guidance/goto_from_list.h"

#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {

// A running backtrack counts as well, since its leg end is a destination.
bool GotoFromListReplaces() {
  int route = 0;
  return GetDestinationWaypoint() >= 0 && !GetActiveRoute(route);
}

void StartGotoFromList(int w, const char* name, double latitude, double longitude) {
  ClearGoto();
  WaypointStore::Delete(kSearchResultWaypoint);
  WaypointStore::Delete(kGisFeatureWaypoint);
  // Must come before StartGoto, which refuses a waypoint that is not in the store.
  if (w == kSearchResultWaypoint)
    StoreCoordinateWaypoint(kSearchResultWaypoint, latitude, longitude, name);
  StartGoto(w);
}

}  // namespace ostrel
