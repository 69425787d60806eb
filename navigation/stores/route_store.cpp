/*
 * Keeps the routes in one global array and lets the operations work on copies: each takes the
 * global data lock, copies the record, checks and changes the copy, and hands it to StoreRoute,
 * which updates checksum and change counter together. Records hold legs in the order they were
 * appended; reversing flips a flag, and StoredLeg translates indices. A route must be built and
 * committed before it can be read, reversed or given an active leg. Waypoint membership bits
 * follow Commit and Delete, and the navigation mode lives in the settings.
 */
#include "navigation/stores/route_store.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_notifications.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr uint32_t kRouteNavigation = 0;
constexpr uint32_t kNoNavigation = 2;

RouteRecords routeRecords{};
std::atomic<uint32_t> routeChanges{0};

bool IsRoute(int route) { return route >= 0 && route < kRouteCount; }

RouteRecord CopyRoute(int route) {
  // Guards the copy against a record being replaced halfway through, since StoreRoute writes
  // inside the same kind of section.
  AtomicSection atomic;
  return routeRecords[route];
}

// Whether two records differ in what a route is: points, legs, counts,
// direction and use (not in which leg is active).
bool DiffersInShape(RouteRecord a, const RouteRecord& b) {
  // The record `a` is a private copy, so giving it the other's active leg hides that field from
  // the byte comparison without changing the caller's data.
  a.activeLeg = b.activeLeg;
  return std::memcmp(&a, &b, offsetof(RouteRecord, checksum)) != 0;
}

// Stores the changed record inside the atomic section, folding the changed
// bytes into the route's checksum.
void StoreRoute(int route, RouteRecord updated) {
  AtomicSection atomic;
  RouteRecord& stored = routeRecords[route];
  if (DiffersInShape(updated, stored)) routeChanges.fetch_add(1);
  // The checksum update compares old and new bytes, so it must run before the stored record is
  // overwritten.
  updated.checksum = static_cast<int16_t>(UpdateWordXorChecksum(static_cast<uint16_t>(stored.checksum), 0, &stored,
                                                                &updated, offsetof(RouteRecord, checksum)));
  stored = updated;
}

bool IsWaypointPoint(const RoutePointRef& point) { return point.kind == kRoutePointWaypoint; }

bool PointIsFollowable(const RoutePointRef& point) {
  // Points of another kind pass with any index, because their waypoint field is not used to reach
  // a waypoint's membership bits.
  return !IsWaypointPoint(point) || (point.waypoint >= 0 && point.waypoint < kWaypointSlots);
}

// Counts, flags and points that the operations can rely on.
bool IsFollowable(const RouteRecord& r) {
  if (r.legCount < 0 || r.legCount > kRouteLegs || r.reversed > 1 || r.inUse > 1) return false;
  if (r.inUse && (r.legCount == 0 || r.activeLeg < 0 || r.activeLeg >= r.legCount)) return false;
  // A route of n legs has n + 1 points, so 3 legs check points 0 to 3, while an empty route checks
  // none and may hold leftovers.
  for (int k = 0; k < r.legCount + (r.legCount > 0 ? 1 : 0); ++k)
    if (!PointIsFollowable(r.points[k])) return false;
  return true;
}

void ForEachWaypointPoint(const RouteRecord& r, void (*apply)(int waypoint, RouteMembership bit), int route) {
  // The second bound keeps the walk inside the array should the leg count be larger than a record
  // can hold.
  for (int k = 0; k <= r.legCount && k < kRoutePoints; ++k)
    if (IsWaypointPoint(r.points[k])) apply(r.points[k].waypoint, RouteMembershipBit(route));
}

// The mapping is its own inverse, so it serves in both directions: on a reversed route of 5 legs,
// travel leg 0 is stored leg 4 and stored leg 4 is travel leg 0.
int StoredLeg(const RouteRecord& r, int travelLeg) { return r.reversed ? r.legCount - 1 - travelLeg : travelLeg; }

// The route's counts and flags set to those of a free route.
RouteRecord Freed(RouteRecord r) {
  r.legCount = 0;
  r.activeLeg = 0;
  r.reversed = 0;
  r.inUse = 0;
  return r;
}

void RequestRouteRedraw() {
  RequestMapRefresh(kMapRefreshWaypoints);
  RequestMapRefresh(kMapRefreshFull);
}

}  // namespace

// Writing through this reference bypasses StoreRoute, so neither the checksum nor the change
// counter follows such a write.
RouteRecords& GetRouteRecords() { return routeRecords; }

uint32_t RouteChangeCount() { return routeChanges.load(); }

void SwapBytes(void* a, void* b, size_t n) {
  auto* x = static_cast<unsigned char*>(a);
  auto* y = static_cast<unsigned char*>(b);
  for (size_t i = 0; i < n; ++i) std::swap(x[i], y[i]);
}

int RouteStore::AppendLeg(int route, const LegRecord& leg, RoutePointRef from, RoutePointRef to) {
  // Written as a negated comparison so that a NaN length is refused too.
  if (!IsRoute(route) || !(leg.length > kShortestRouteLeg)) return 0;
  if ((from.kind == to.kind && from.waypoint == to.waypoint) || !PointIsFollowable(from) || !PointIsFollowable(to))
    return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  RouteRecord r = CopyRoute(route);
  if (r.inUse || r.legCount < 0 || r.legCount >= kRouteLegs) return 0;
  const int n = r.legCount;
  r.legs[n] = leg;
  // The start of leg n shares its place with the end of leg n - 1 and overwrites it, so callers
  // must append legs that join up: A to B, then B to C, leaves the points A, B, C.
  r.points[n] = from;
  r.points[n + 1] = to;
  r.legCount = static_cast<int16_t>(n + 1);
  StoreRoute(route, r);
  return 1;
}

int RouteStore::AppendLegBetween(int route, RoutePointRef from, RoutePointRef to) {
  WaypointRecord a{}, b{};
  WaypointStore::Get(a, from.waypoint);
  WaypointStore::Get(b, to.waypoint);
  LegRecord leg{};
  // The outputs arrive as back bearing, distance, initial bearing, which is not the field order of
  // LegRecord. Two waypoints at nearly the same place give a length that AppendLeg then refuses.
  GreatCircle(a.latitude, a.longitude, b.latitude, b.longitude, leg.backBearing, leg.length, leg.bearing);
  return AppendLeg(route, leg, from, to);
}

int RouteStore::Commit(int route) {
  if (!IsRoute(route)) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  RouteRecord r = CopyRoute(route);
  // There is no test for a route already in use; committing it again stores the same record and
  // sets the same bits.
  if (r.legCount <= 0 || r.legCount > kRouteLegs) return 0;
  r.inUse = 1;
  StoreRoute(route, r);
  ForEachWaypointPoint(r, SetRouteMembership, route);
  return 1;
}

int RouteStore::ResetUnderConstruction(int route) {
  if (!IsRoute(route)) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  const RouteRecord r = CopyRoute(route);
  if (r.inUse) return 0;
  StoreRoute(route, Freed(r));
  return 1;
}

int RouteStore::GetLeg(int route, int j, LegRecord& leg, RoutePointRef& from, RoutePointRef& to) {
  if (!IsRoute(route)) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  const RouteRecord r = CopyRoute(route);
  if (!r.inUse || j < 0 || j >= r.legCount) return 0;
  // For points A, B, C, D reversed, travel leg 0 is stored leg 2, C to D, and the swaps below turn
  // it into D to C with the bearings exchanged to match.
  const int stored = StoredLeg(r, j);
  leg = r.legs[stored];
  from = r.points[stored];
  to = r.points[stored + 1];
  if (r.reversed) {
    std::swap(from, to);
    std::swap(leg.bearing, leg.backBearing);
  }
  return 1;
}

int RouteStore::GetActiveLeg(int route, int& j) {
  if (!IsRoute(route)) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  const RouteRecord r = CopyRoute(route);
  if (!r.inUse) return 0;
  // The record keeps the active leg in stored order, so it is converted to travel order for the
  // caller.
  j = StoredLeg(r, r.activeLeg);
  return 1;
}

int RouteStore::SetActiveLeg(int route, int j) { return StoreActiveLeg(route, j, true); }

int RouteStore::SetActiveLegNoRefresh(int route, int j) { return StoreActiveLeg(route, j, false); }

int RouteStore::StoreActiveLeg(int route, int j, bool refresh) {
  if (!IsRoute(route)) return 0;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    RouteRecord r = CopyRoute(route);
    if (!r.inUse || j < 0 || j >= r.legCount) return 0;
    r.activeLeg = static_cast<int16_t>(StoredLeg(r, j));
    StoreRoute(route, r);
  }
  if (refresh) NotifyNavSolutionStale();
  return 1;
}

int RouteStore::Reverse(int route) {
  if (!IsRoute(route)) return 0;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    RouteRecord r = CopyRoute(route);
    if (!r.inUse) return 0;
    r.reversed = r.reversed ? 0 : 1;
    // The active leg is in stored order, so the first leg of the new direction is the last stored
    // one when reversed: with 4 legs it is 3, and after reversing back it is 0.
    r.activeLeg = static_cast<int16_t>(r.reversed ? r.legCount - 1 : 0);
    StoreRoute(route, r);
  }
  NotifyNavSolutionStale();
  return 1;
}

int RouteStore::Delete(int route) {
  if (!IsRoute(route)) return 0;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    const RouteRecord r = CopyRoute(route);
    if (!r.inUse) return 0;
    StoreRoute(route, Freed(r));
    // Uses the copy taken before freeing, since the freed record has no legs left from which to
    // find its waypoints.
    ForEachWaypointPoint(r, ClearRouteMembership, route);
  }
  NotifyNavSolutionStale();
  return 1;
}

void RouteStore::DeleteAll() {
  // Delete refuses routes not in use, so one still under construction survives this loop.
  for (int route = 0; route < kRouteCount; ++route) Delete(route);
}

int RouteStore::Validate(int route, bool force) {
  if (!IsRoute(route)) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  const RouteRecord r = CopyRoute(route);
  const bool sound = static_cast<uint16_t>(r.checksum) == WordXorChecksum(&r, kRouteCheckedHalfwords);
  if (!force && sound && IsFollowable(r)) return 0;
  RouteRecord reset = Freed(r);
  // The checksum is computed afresh instead of through StoreRoute, because a damaged record's
  // stored checksum is no sound base for an incremental update. Membership bits are not touched
  // here.
  reset.checksum = static_cast<int16_t>(WordXorChecksum(&reset, kRouteCheckedHalfwords));
  AtomicSection atomic;
  routeRecords[route] = reset;
  routeChanges.fetch_add(1);
  return 1;
}

void RouteStore::MarkMemberships() {
  CriticalSectionGuard lock(GlobalDataLock());
  for (int route = 0; route < kRouteCount; ++route) {
    const RouteRecord r = CopyRoute(route);
    // Bits are added and none cleared, so leftovers from earlier routes would remain.
    if (r.inUse) ForEachWaypointPoint(r, SetRouteMembership, route);
  }
}

bool GetActiveRoute(int& route) {
  const int16_t active = ReadSetting(setting::ActiveRoute);
  if (ReadSetting(setting::NavigationMode) == kRouteNavigation && active >= 0) {
    route = active;
    return true;
  }
  route = -1;
  return false;
}

void ActivateRoute(int route) {
  if (!IsRoute(route)) return;
  NotifyClearGoto();
  NotifyClearBacktrack();
  // The route is written before the mode, so when navigation was off GetActiveRoute does not
  // report a route until its index is in place.
  WriteSetting(setting::ActiveRoute, static_cast<int16_t>(route));
  WriteSetting(setting::NavigationMode, kRouteNavigation);
  RequestRouteRedraw();
  NotifyNavSolutionStale();
}

void StopRouteNavigation() {
  // Once this is written GetActiveRoute answers false, even before the mode changes. The route
  // records and their active legs stay as they are.
  WriteSetting(setting::ActiveRoute, int16_t{-1});
  WriteSetting(setting::NavigationMode, kNoNavigation);
  RequestRouteRedraw();
  NotifyNavSolutionStale();
}

}  // namespace ostrel
