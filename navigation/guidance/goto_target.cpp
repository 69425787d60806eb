/*
 * Holds the single Goto leg and switches between it and the other kinds of navigation. Starting
 * clears the old target, stores the present fix as the start waypoint, computes the leg and sets
 * the navigation mode; clearing undoes the memberships and falls back to the route mode or none.
 * The leg is shared under GlobalDataLock, which is taken again in nested calls and so must be
 * re-entrant. Changes finish by asking for a map refresh and invalidating the solution.
 */
#include "navigation/guidance/goto_target.h"

#include <atomic>
#include <cstring>

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/stores/nav_math.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_notifications.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr uint32_t kRouteNavigationMode = 0;
constexpr uint32_t kGotoNavigationMode = 1;
constexpr uint32_t kNoNavigationMode = 2;

GotoLeg gotoLeg{};  // under GlobalDataLock
// Atomic because it is set and read without GlobalDataLock.
std::atomic<int (*)()> gotoLineEraser{nullptr};

void StoreGotoStart(const PositionFix& fix) {
  WaypointRecord start{};
  // The literal fills the name field with blanks; no terminator is stored.
  std::memcpy(start.name, "SRCE    ", sizeof start.name);
  start.latitude = fix.latitude;
  start.longitude = fix.longitude;
  start.height = fix.height;
  WaypointStore::Put(start, kGotoStartWaypoint);
}

// Gives -1 as soon as a step fails: no active route, no active leg, or a leg that cannot be read.
int RouteLegEnd() {
  int route = -1;
  int j = 0;
  LegRecord leg{};
  RoutePointRef from{}, to{};
  if (!GetActiveRoute(route) || !RouteStore::GetActiveLeg(route, j)) return -1;
  if (!RouteStore::GetLeg(route, j, leg, from, to)) return -1;
  return to.waypoint;
}

}  // namespace

int StartGoto(int w) {
  ClearGoto();
  PositionFix fix{};
  FixHeader header{};
  if (GetCurrentFix(fix, header) == 0) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  WaypointRecord destination{};
  // The start slot cannot be the destination, because StoreGotoStart writes the present position
  // into it.
  if (w == kGotoStartWaypoint || WaypointStore::Get(destination, w) == 0) return 0;
  gotoLeg.active = 1;
  StopRouteNavigation();
  ClearBacktrack();
  StoreGotoStart(fix);
  gotoLeg.start = {kRoutePointWaypoint, kGotoStartWaypoint};
  gotoLeg.destination = {kRoutePointWaypoint, int16_t(w)};
  SetRouteMembership(kGotoStartWaypoint, kGotoMembership);
  SetRouteMembership(w, kGotoMembership);
  // Uses the same fix that was stored as the start, so the leg and its start waypoint agree.
  GreatCircle(fix.latitude, fix.longitude, destination.latitude, destination.longitude, gotoLeg.leg.backBearing,
              gotoLeg.leg.length, gotoLeg.leg.bearing);
  // Replaces the route or no-navigation mode that ClearGoto wrote at the top.
  WriteSetting(setting::NavigationMode, kGotoNavigationMode);
  RequestMapRefresh(kMapRefreshFull);
  RequestMapRefresh(kMapRefreshWaypoints);
  InvalidateNavSolution();
  return 1;
}

void ClearGoto() {
  {
    CriticalSectionGuard lock(GlobalDataLock());
    gotoLeg.active = 0;
    ClearRouteMembership(kGotoStartWaypoint, kGotoMembership);
    WaypointStore::Delete(kGotoStartWaypoint);
    if (gotoLeg.destination.kind == kRoutePointWaypoint)
      ClearRouteMembership(gotoLeg.destination.waypoint, kGotoMembership);
    const int16_t route = ReadSetting(setting::ActiveRoute);
    // An ActiveRoute outside 0 to kRouteCount - 1 means no route: 3 gives the route mode, -1 the
    // mode for none.
    const bool routeSet = route >= 0 && route < kRouteCount;
    WriteSetting(setting::NavigationMode, routeSet ? kRouteNavigationMode : kNoNavigationMode);
  }
  // The pointer is loaded once, so a change by another thread cannot make it null between the test
  // and the call.
  if (int (*erase)() = gotoLineEraser.load()) erase();
  RequestMapRefresh(kMapRefreshFull);
  InvalidateNavSolution();
}

// The outputs are written only when the result is nonzero.
uint8_t GetGotoLeg(LegRecord& leg, RoutePointRef& from, RoutePointRef& to) {
  CriticalSectionGuard lock(GlobalDataLock());
  if (gotoLeg.active) {
    leg = gotoLeg.leg;
    from = gotoLeg.start;
    to = gotoLeg.destination;
  }
  return gotoLeg.active;
}

void RestartGoto() {
  // Read before clearing, since the destination can no longer be asked for afterwards.
  const int w = GetDestinationWaypoint();
  ClearGoto();
  StartGoto(w);
}

// Asks in the order Goto, backtrack, route. For a backtrack this is more than a query:
// GetBacktrackLeg stores the leg's waypoints again and may mark the arrival.
int GetDestinationWaypoint() {
  CriticalSectionGuard lock(GlobalDataLock());
  if (gotoLeg.active) return gotoLeg.destination.waypoint;
  int i = 0;
  if (GetBacktrackLegIndex(i)) {
    LegRecord leg{};
    RoutePointRef from{}, to{};
    int16_t count = 0;
    return GetBacktrackLeg(i, leg, from, to, count) ? to.waypoint : -1;
  }
  return RouteLegEnd();
}

GotoSnapshot SaveGoto() {
  CriticalSectionGuard lock(GlobalDataLock());
  GotoSnapshot saved{};
  saved.target = gotoLeg;
  // The start record is saved too, because ClearGoto deletes it from the store.
  if (gotoLeg.active) WaypointStore::Get(saved.start, kGotoStartWaypoint);
  return saved;
}

bool RestoreGoto(const GotoSnapshot& saved) {
  {
    CriticalSectionGuard lock(GlobalDataLock());
    WaypointRecord destination{};
    const int w = saved.target.destination.waypoint;
    // Every refusal comes before the first write, so false leaves the state as it was. The
    // destination may have been deleted since the save.
    if (!saved.target.active || w == kGotoStartWaypoint || WaypointStore::Get(destination, w) == 0) return false;
    // The saved leg is kept as it was, not computed anew from the present fix as StartGoto does.
    gotoLeg = saved.target;
    WaypointStore::Put(saved.start, kGotoStartWaypoint);
    SetRouteMembership(kGotoStartWaypoint, kGotoMembership);
    SetRouteMembership(w, kGotoMembership);
    WriteSetting(setting::NavigationMode, kGotoNavigationMode);
  }
  RequestMapRefresh(kMapRefreshFull);
  RequestMapRefresh(kMapRefreshWaypoints);
  InvalidateNavSolution();
  return true;
}

void SetGotoLineEraser(int (*erase)()) { gotoLineEraser.store(erase); }

void InstallNavigationTargetReceivers() {
  // Starts from the installed set, so receivers not assigned below are kept.
  WaypointNotifications receivers = GetWaypointNotifications();
  receivers.invalidateNavSolution = InvalidateNavSolution;
  receivers.clearGoto = ClearGoto;
  receivers.clearBacktrack = ClearBacktrack;
  SetWaypointNotifications(receivers);
}

}  // namespace ostrel
