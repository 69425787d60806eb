/*
 * Keeps stored routes in step with waypoints that move or are deleted. Routes are not patched in
 * place: the points are copied out with StoredRoutePoints, the route is deleted, and
 * BuildRouteFromPoints stores it anew. Whatever must survive, such as the direction or the active
 * leg, is therefore read before the delete. The functions nest while holding the global data lock,
 * so that lock has to be re-entrant.
 */
#include "screens/waypoints/edit/route_upkeep.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

using PointList = std::vector<RoutePointRef>;

bool IsRoute(int route) { return route >= 0 && route < kRouteCount; }

bool Lists(const PointList& points, int waypoint) {
  return std::any_of(points.begin(), points.end(), [waypoint](const RoutePointRef& p) { return p.waypoint == waypoint; });
}

// Whether a route in use other than `except` has the waypoint among its points.
bool ListedByOtherRoute(int waypoint, int except) {
  for (int route = 0; route < kRouteCount; ++route)
    if (route != except && Lists(StoredRoutePoints(route), waypoint)) return true;
  return false;
}

// "T01P12" matches and "TA1P12" does not; characters after the sixth are not looked at. The cast
// is needed because isdigit is undefined for negative char values.
bool IsTrackRouteName(const char (&name)[kWaypointNameLength]) {
  auto digit = [&name](int k) { return std::isdigit(static_cast<unsigned char>(name[k])) != 0; };
  return name[0] == 'T' && digit(1) && digit(2) && name[3] == 'P' && digit(4) && digit(5);
}

}  // namespace

std::vector<RoutePointRef> StoredRoutePoints(int route) {
  if (!IsRoute(route)) return {};
  CriticalSectionGuard lock(GlobalDataLock());
  const RouteRecord& r = GetRouteRecords()[route];
  if (!r.inUse) return {};
  // A route has one point more than legs, so 3 legs give 4 points; the clamp keeps a bad leg count
  // from reading past the array.
  const int count = std::clamp(r.legCount + 1, 0, kRoutePoints);
  return PointList(r.points, r.points + count);
}

int BuildRouteFromPoints(int route, const std::vector<RoutePointRef>& points) {
  if (points.size() < 2) return 0;
  RoutePointRef from = points.front();
  // The start moves on only when a leg was taken. With points A, B, B, C the leg B to B is
  // refused, B stays the start, and the route becomes A-B, B-C.
  for (size_t k = 1; k < points.size(); ++k)
    if (RouteStore::AppendLegBetween(route, from, points[k])) from = points[k];
  return RouteStore::Commit(route);
}

void RemoveWaypointFromRoutes(int waypoint) {
  CriticalSectionGuard lock(GlobalDataLock());
  // Read before any route is deleted, so the check at the end concerns the route that was active
  // on entry.
  const int16_t active = ReadSetting(setting::ActiveRoute);
  for (int route = 0; route < kRouteCount; ++route) {
    const PointList points = StoredRoutePoints(route);
    if (!Lists(points, waypoint)) continue;
    PointList kept;
    for (const RoutePointRef& p : points)
      if (p.waypoint != waypoint) kept.push_back(p);
    const bool reversed = GetRouteRecords()[route].reversed != 0;
    RouteStore::Delete(route);
    if (BuildRouteFromPoints(route, kept) && reversed) RouteStore::Reverse(route);
  }
  if (IsRoute(active)) {
    const RouteRecord& r = GetRouteRecords()[active];
    if (!r.inUse || r.legCount < 2) StopRouteNavigation();
  }
}

void RebuildRouteLegs(int route) {
  if (!IsRoute(route)) return;
  CriticalSectionGuard lock(GlobalDataLock());
  PointList points = StoredRoutePoints(route);
  if (points.empty()) return;
  // This refers to the live record, not a copy, so everything needed from it is read before Delete
  // below.
  const RouteRecord& r = GetRouteRecords()[route];
  if (r.reversed) std::reverse(points.begin(), points.end());
  int followed = -1;
  int activeLeg = 0;
  // Legs count from 0: with 4 legs, active legs 0 to 2 are kept, while leg 3, the last, is not.
  const bool keep = GetActiveRoute(followed) && followed == route && RouteStore::GetActiveLeg(route, activeLeg) &&
                    r.legCount >= 2 && activeLeg <= r.legCount - 2;
  RouteStore::Delete(route);
  BuildRouteFromPoints(route, points);
  if (keep) RouteStore::SetActiveLeg(route, activeLeg);
}

void RebuildRoutesWithWaypoint(int waypoint) {
  CriticalSectionGuard lock(GlobalDataLock());
  for (int route = 0; route < kRouteCount; ++route)
    if (Lists(StoredRoutePoints(route), waypoint)) RebuildRouteLegs(route);
}

void FollowMovedWaypoint(int waypoint) {
  {
    CriticalSectionGuard lock(GlobalDataLock());
    LegRecord leg{};
    RoutePointRef from{}, to{};
    if (GetGotoLeg(leg, from, to) && to.waypoint == waypoint) RestartGoto();
    RebuildRoutesWithWaypoint(waypoint);
  }
  // Runs after the block above has released its lock, when the Goto and the legs are already up to
  // date.
  InvalidateNavSolution();
}

void DeleteUnusedTrackRouteWaypoints() {
  const int destination = GetDestinationWaypoint();
  CriticalSectionGuard lock(GlobalDataLock());
  // The loop walks its own list of slots, so deleting waypoints does not disturb it, and one index
  // rebuild at the end is enough.
  const std::vector<int16_t> slots = WaypointNameIndex::Slots();
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    WaypointRecord w{};
    if (WaypointStore::Get(w, *it) == 0 || w.icon != 0 || !IsTrackRouteName(w.name)) continue;
    // No route has the number -1, so here every route in use is searched.
    if (*it == destination || WaypointStore::IsInRoute(*it) || ListedByOtherRoute(*it, -1)) continue;
    WaypointStore::Delete(*it);
  }
  WaypointNameIndex::Rebuild();
}

void DeleteRouteOnlyWaypoints(int route) {
  if (!IsRoute(route)) return;
  const int destination = GetDestinationWaypoint();
  CriticalSectionGuard lock(GlobalDataLock());
  const PointList points = StoredRoutePoints(route);
  if (points.empty()) return;
  std::vector<int> candidates;
  for (const RoutePointRef& p : points) {
    WaypointRecord w{};
    if (p.kind == kRoutePointWaypoint || p.waypoint == destination) continue;
    if (WaypointStore::Get(w, p.waypoint) == 0 || w.status != kWaypointEntered) continue;
    if (ListedByOtherRoute(p.waypoint, route)) continue;
    // A route can pass the same waypoint twice; it is listed once so that it is deleted once.
    if (std::find(candidates.begin(), candidates.end(), p.waypoint) == candidates.end())
      candidates.push_back(p.waypoint);
  }
  RouteStore::Delete(route);
  for (int w : candidates) WaypointStore::Delete(w);
  WaypointNameIndex::Rebuild();
}

}  // namespace ostrel
