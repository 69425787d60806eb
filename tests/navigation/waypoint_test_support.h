// Shared set-up of the waypoint and route suites: empty stores, factory
// settings and a recorder of what the stores tell their neighbours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel::nav_test {

struct OverlayCall {
  int index;
  WaypointRecord record;
  uint8_t show;
};

// What the stores told their neighbours since the last ResetWaypointWorld.
struct StoreNotices {
  std::vector<OverlayCall> overlay;
  int navSolutionStale = 0;
  int clearGoto = 0;
  int clearBacktrack = 0;
};
StoreNotices& Notices();

// Factory settings, every waypoint, message and route store reset, the
// name index empty, the map refresh word 0, the recorder installed and
// empty.
void ResetWaypointWorld();
// Removes the recorder (no receivers).
void RemoveNoticeRecorder();

// A waypoint record of the given name (up to 8 characters, the rest
// blanks) at latitude and longitude in degrees.
WaypointRecord MakeWaypoint(const std::string& name, double latDeg = 0.0, double lonDeg = 0.0);
// The stored 8 name bytes as a string (NULs kept).
std::string StoredName(int i);
// True when the checksums of the waypoint block, the message block and
// every route equal a full recount.
bool WaypointChecksumHolds();
bool MessageChecksumHolds();
bool RouteChecksumsHold();
// A leg between two stored waypoints from the great circle between them.
LegRecord LegBetween(int from, int to);
RoutePointRef Point(int waypoint);
// Builds and commits a route through the given stored waypoints; true when
// every step succeeded.
bool BuildRoute(int route, const std::vector<int>& waypoints);

}  // namespace ostrel::nav_test
