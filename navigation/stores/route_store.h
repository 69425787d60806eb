// The 20 routes, route 0 first: 492-byte records saved as one MEMORY.DAT
// block. A route is built leg by leg while it is not in use, committed,
// then followed from any leg, reversed and deleted. Leg and point indices
// handed out are in travel direction: on a reversed route travel leg j is
// stored leg (legs - j - 1) with its ends and its bearings swapped.
//
// Every operation runs under GlobalDataLock, writes inside the atomic
// section and keeps the route's checksum in step; a route index outside
// 0..19 is refused everywhere. Which route is followed lives in the
// settings NavigationMode and ActiveRoute.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel {

constexpr uint16_t kRoutePointWaypoint = 0;  // the only kind that gets membership bits

struct RoutePointRef {
  uint16_t kind;  // 0 a stored waypoint
  int16_t waypoint;
};
static_assert(sizeof(RoutePointRef) == 4);
static_assert(offsetof(RoutePointRef, waypoint) == 2);

struct LegRecord {
  float length;       // metres
  float bearing;      // initial bearing at the start point, radians
  float backBearing;  // at the end point toward the start, radians
};
static_assert(sizeof(LegRecord) == 12);
static_assert(offsetof(LegRecord, backBearing) == 8);

constexpr int kRoutePoints = 31;
constexpr int kRouteLegs = 30;
constexpr float kShortestRouteLeg = 0.5f;  // metres; a leg must be longer

struct RouteRecord {
  RoutePointRef points[kRoutePoints];
  LegRecord legs[kRouteLegs];
  int16_t legCount;
  int16_t activeLeg;  // in stored order
  uint8_t reversed;
  uint8_t inUse;
  int16_t checksum;  // WordXorChecksum over the first 245 halfwords
};
static_assert(sizeof(RouteRecord) == 492);
static_assert(offsetof(RouteRecord, legs) == 124);
static_assert(offsetof(RouteRecord, legCount) == 484);
static_assert(offsetof(RouteRecord, activeLeg) == 486);
static_assert(offsetof(RouteRecord, reversed) == 488);
static_assert(offsetof(RouteRecord, inUse) == 489);
static_assert(offsetof(RouteRecord, checksum) == 490);

constexpr uint16_t kRouteCheckedHalfwords = offsetof(RouteRecord, checksum) / 2;
constexpr int kRouteCount = 20;
using RouteRecords = std::array<RouteRecord, kRouteCount>;
static_assert(sizeof(RouteRecords) == 9840);

// The global routes; changed under the global data lock.
RouteRecords& GetRouteRecords();
// Raised by every change of a route's points, legs, counts, direction or
// use made through RouteStore (not by a change of the active leg), so that
// a drawing built from a route can tell that it is stale.
uint32_t RouteChangeCount();

class RouteStore {
 public:
  // Appends a leg to a route that is not in use: refused (0) for a route
  // with 30 legs, equal ends, a leg of 0.5 m or less, or a waypoint end
  // outside 0..1007. Point n := from, point n + 1 := to, leg n := leg.
  static int AppendLeg(int route, const LegRecord& leg, RoutePointRef from, RoutePointRef to);
  // AppendLeg of the great-circle leg between the two points' stored
  // waypoints (positions as they are now).
  static int AppendLegBetween(int route, RoutePointRef from, RoutePointRef to);
  // Puts a route with at least one leg in use and marks its waypoints.
  static int Commit(int route);
  // Drops a route still under construction (legs, active leg, reversed 0),
  // so an interrupted upload leaves no half-built route; 0 for a route in
  // use.
  static int ResetUnderConstruction(int route);
  // Travel leg j (0 <= j < legs) of a route in use with its start and end.
  static int GetLeg(int route, int j, LegRecord& leg, RoutePointRef& from, RoutePointRef& to);
  static int GetActiveLeg(int route, int& j);
  // Make travel leg j active; SetActiveLeg then invalidates the navigation
  // solution, SetActiveLegNoRefresh (the navigation update's own) does not.
  static int SetActiveLeg(int route, int j);
  static int SetActiveLegNoRefresh(int route, int j);
  static int StoreActiveLeg(int route, int j, bool refresh);
  // Toggles the direction and activates the first leg of the new one.
  static int Reverse(int route);
  // Frees a route in use and clears its membership bits; the points and
  // legs stay in the record.
  static int Delete(int route);
  static void DeleteAll();
  // Start-up check of one route: resets a route whose checksum fails (any
  // route when `force`) or whose counts or points cannot be followed. 1
  // when reset.
  static int Validate(int route, bool force);
  // Sets the membership bits of every route in use.
  static void MarkMemberships();
};

// Exchanges n bytes between two distinct areas.
void SwapBytes(void* a, void* b, size_t n);

// The ActiveRoute setting while NavigationMode is route navigation and a
// route is set; otherwise false with -1. Whether the route is in use is the
// navigation update's concern.
bool GetActiveRoute(int& route);
// Ends the Goto and backtrack, follows route 0..19 (other routes ignored)
// and asks for a map redraw; the active leg stays as stored.
void ActivateRoute(int route);
// No route followed, no navigation.
void StopRouteNavigation();

}  // namespace ostrel
