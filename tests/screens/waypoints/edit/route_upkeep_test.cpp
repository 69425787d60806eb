// Route upkeep after waypoint changes: waypoints taken out of routes, legs
// rebuilt (checked against GeographicLib's GeodSolve on the sphere of
// kEarthRadius), the active leg kept or restarted, and the clean-up of waypoints
// that only served routes.
#include "screens/waypoints/edit/route_upkeep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_name_index.h"
#include "tests/screens/waypoints/waypoint_fixture.h"

namespace ostrel {
namespace {

using testing::kDeg;

// Entry of the flag list that goes to AddRoute beside the waypoint list, one flag per waypoint in
// the same order; 0 leaves a waypoint unmarked.
constexpr uint16_t kMadeForRoute = 1;

struct Position {
  double latDeg;
  double lonDeg;
};

class RouteUpkeepTest : public testing::WaypointScreenTest {
 protected:
  // The slot and the degrees are recorded at the same index, so the k-th waypoint added is entry k
  // in both vectors, whatever slot number the store gave it.
  int Add(const std::string& name, Position p, uint8_t status = kWaypointInUse, uint8_t icon = 0) {
    positions_.push_back(p);
    slots_.push_back(AddWaypoint(name, p.latDeg, p.lonDeg, status, icon));
    return slots_.back();
  }
  // Returns NaN for a slot that Add never recorded, so that an unknown waypoint can't pass for a
  // real place.
  Position PositionOf(int slot) const {
    for (size_t k = 0; k < slots_.size(); ++k)
      if (slots_[k] == slot) return positions_[k];
    return {NAN, NAN};
  }
  // The route's travel legs against the reference through the waypoints.
  void ExpectLegs(int route, const std::vector<int>& waypoints) const {
    // The waypoints are expected in travel order. Each leg joins two neighbours, so {d, a, c} must
    // give two legs, d to a and a to c. A failed ASSERT leaves just this helper; the calling test
    // goes on.
    const RouteRecord& r = GetRouteRecords()[route];
    ASSERT_EQ(r.inUse, 1);
    ASSERT_EQ(r.legCount, int(waypoints.size()) - 1);
    for (int j = 0; j < r.legCount; ++j) {
      LegRecord leg{};
      RoutePointRef from{}, to{};
      ASSERT_EQ(RouteStore::GetLeg(route, j, leg, from, to), 1);
      EXPECT_EQ(from.waypoint, waypoints[j]) << "leg " << j;
      EXPECT_EQ(to.waypoint, waypoints[j + 1]) << "leg " << j;
      const Position a = PositionOf(waypoints[j]), b = PositionOf(waypoints[j + 1]);
      const LegRecord ref = testing::GeodSolveLeg(a.latDeg, a.lonDeg, b.latDeg, b.lonDeg);
      // The length bound is relative, one part in 100,000 of the reference, so short and long legs
      // are held to the same precision; the bearing bounds are absolute.
      EXPECT_NEAR(leg.length, ref.length, ref.length * 1e-5) << "leg " << j;
      EXPECT_NEAR(testing::AngleGap(leg.bearing, ref.bearing), 0.0, 1e-5) << "leg " << j;
      EXPECT_NEAR(testing::AngleGap(leg.backBearing, ref.backBearing), 0.0, 1e-5) << "leg " << j;
    }
  }
  // Gives -1 when the route has no active leg, which keeps that case apart from leg 0.
  static int ActiveLeg(int route) {
    int j = -1;
    return RouteStore::GetActiveLeg(route, j) ? j : -1;
  }
  // Parallel to positions_. A test that moves a waypoint must also change its entry in positions_,
  // or ExpectLegs compares with the old place.
  std::vector<int> slots_;
  std::vector<Position> positions_;
};

TEST_F(RouteUpkeepTest, RemovingAWaypointRebuildsTheRoutesThatHaveIt) {
  const int a = Add("A", {45.0, 7.0});
  const int b = Add("B", {45.2, 7.1});
  const int c = Add("C", {45.3, 7.4});
  const int d = Add("D", {46.0, 8.0});
  const int e = Add("E", {46.1, 8.2});
  ASSERT_TRUE(AddRoute(0, {a, b, c}));     // active, middle point removed
  ASSERT_TRUE(AddRoute(1, {c, b, a, d}));  // reversed
  // Both ends are b, so its removal leaves d alone, and one waypoint makes no leg.
  ASSERT_TRUE(AddRoute(2, {b, d, b}));     // only d would remain
  ASSERT_TRUE(AddRoute(3, {d, e}));        // without b
  ASSERT_EQ(RouteStore::Reverse(1), 1);
  ActivateRoute(0);
  ASSERT_EQ(RouteStore::SetActiveLeg(3, 0), 1);

  RemoveWaypointFromRoutes(b);

  ExpectLegs(0, {a, c});
  int route = 0;
  EXPECT_FALSE(GetActiveRoute(route)) << "a one-leg active route stops route navigation";
  // Stored as c, b, a, d and reversed, the route is travelled d, a, b, c; without b that leaves d,
  // a, c.
  ExpectLegs(1, {d, a, c});
  EXPECT_EQ(GetRouteRecords()[1].reversed, 1) << "a reversed route stays reversed";
  EXPECT_EQ(ActiveLeg(1), 0) << "and starts at its first leg";
  EXPECT_EQ(GetRouteRecords()[2].inUse, 0) << "a route of one waypoint stays deleted";
  ExpectLegs(3, {d, e});
  EXPECT_FALSE(WaypointStore::IsInRoute(b));
  EXPECT_EQ(WaypointStore::Delete(b), 1) << "the waypoint can go now";
}

TEST_F(RouteUpkeepTest, ActiveRouteWithoutTheWaypointKeepsNavigatingItsLeg) {
  const int a = Add("A", {45.0, 7.0});
  const int b = Add("B", {45.2, 7.1});
  const int c = Add("C", {45.3, 7.4});
  const int x = Add("X", {44.0, 6.0});
  ASSERT_TRUE(AddRoute(0, {a, b, c}));
  ASSERT_TRUE(AddRoute(1, {x, a}));
  ActivateRoute(0);
  // Leg 1 rather than leg 0, so that a restart at the first leg would show.
  ASSERT_EQ(RouteStore::SetActiveLeg(0, 1), 1);
  RemoveWaypointFromRoutes(x);
  int route = -1;
  EXPECT_TRUE(GetActiveRoute(route));
  EXPECT_EQ(ActiveLeg(0), 1) << "a route without the waypoint is left as it was";
}

TEST_F(RouteUpkeepTest, RebuiltLegsFollowMovedWaypointsAndKeepAnActiveLegButTheLast) {
  const int a = Add("A", {45.0, 7.0});
  const int b = Add("B", {45.2, 7.1});
  const int c = Add("C", {45.3, 7.4});
  const int d = Add("D", {45.5, 7.5});
  ASSERT_TRUE(AddRoute(0, {a, b, c, d}));
  ActivateRoute(0);
  struct Case {
    bool reversed;
    int activeLeg;
    int expected;
  };
  // Four waypoints make legs 0 to 2. Leg 2 is the last and falls back to 0, while leg 1 stays 1 in
  // both directions.
  for (const Case k : {Case{false, 1, 1}, Case{false, 2, 0}, Case{true, 0, 0}, Case{true, 1, 1}}) {
    if (k.reversed != (GetRouteRecords()[0].reversed != 0)) {
      ASSERT_EQ(RouteStore::Reverse(0), 1);
    }
    // Set after any reversal, so the rebuild starts from exactly the leg the case names.
    ASSERT_EQ(RouteStore::SetActiveLeg(0, k.activeLeg), 1);
    // C moves; the legs are computed from where it is now.
    positions_[2] = {45.35, 7.45 + 0.01 * k.activeLeg};
    // The record is read first so that its other fields survive the write. C's longitude runs
    // through 7.46, 7.47, 7.45 and 7.46 over the cases, so it differs from the case before and
    // legs left over from there would fail the check.
    WaypointRecord moved{};
    WaypointStore::Get(moved, c);
    moved.latitude = positions_[2].latDeg * kDeg;
    moved.longitude = positions_[2].lonDeg * kDeg;
    WaypointStore::Put(moved, c);
    RebuildRouteLegs(0);
    // Unlike the removal of a waypoint, which keeps the reversed flag, this rebuild turns a
    // reversed a, b, c, d into a stored d, c, b, a with the flag cleared.
    EXPECT_EQ(GetRouteRecords()[0].reversed, 0) << "stored in travel order";
    EXPECT_EQ(ActiveLeg(0), k.expected) << "reversed " << k.reversed << " leg " << k.activeLeg;
    ExpectLegs(0, k.reversed ? std::vector<int>{d, c, b, a} : std::vector<int>{a, b, c, d});
    if (k.reversed) {  // back to the first order for the next case
      RebuildRouteLegs(0);
      // The store now holds d, c, b, a unreversed. Reversing makes the travel order a, b, c, d,
      // and the rebuild after it stores that order and clears the flag again.
      ASSERT_EQ(RouteStore::Reverse(0), 1);
      RebuildRouteLegs(0);
    }
  }
}

// Each waypoint but the first has one reason to stay: a route lists it, it is the goto target, it
// has an icon, or its name lacks the T01P01 pattern, as TRIP01 does.
TEST_F(RouteUpkeepTest, UnusedTrackRouteWaypointsGo) {
  const int unused = Add("T01P01", {45.0, 7.0});
  const int routed = Add("T01P02", {45.1, 7.0});
  const int routedToo = Add("T01P03", {45.2, 7.0});
  const int target = Add("T02P01", {45.3, 7.0});
  const int withIcon = Add("T03P01", {45.4, 7.0}, kWaypointInUse, 4);
  const int other = Add("TRIP01", {45.5, 7.0});
  ASSERT_TRUE(AddRoute(0, {routed, routedToo}));
  SetFix(44.0, 7.0, 0.0f, 3, true);
  ASSERT_EQ(StartGoto(target), 1);
  DeleteUnusedTrackRouteWaypoints();
  WaypointRecord w{};
  EXPECT_EQ(WaypointStore::Get(w, unused), 0);
  for (int kept : {routed, routedToo, target, withIcon, other}) EXPECT_EQ(WaypointStore::Get(w, kept), 1) << kept;
  // Six were added and one deleted, so the name index must have dropped the deleted name too.
  EXPECT_EQ(WaypointNameIndex::Count(), 5);
}

// A waypoint goes when it carries the route's flag, has the entered status and is in no other
// route. POI meets all three; SHARED fails on the second route, PLAIN on its status, and HOME has
// neither flag nor status.
TEST_F(RouteUpkeepTest, RouteOnlyWaypointsGoWithTheirRoute) {
  const int stored = Add("HOME", {45.0, 7.0});
  const int poi = Add("POI", {45.1, 7.0}, kWaypointEntered);
  const int shared = Add("SHARED", {45.2, 7.0}, kWaypointEntered);
  const int ordinary = Add("PLAIN", {45.3, 7.0});
  const int other = Add("OTHER", {45.4, 7.0});
  ASSERT_TRUE(AddRoute(0, {stored, poi, shared, ordinary}, {0, kMadeForRoute, kMadeForRoute, kMadeForRoute}));
  ASSERT_TRUE(AddRoute(1, {other, shared}, {0, kMadeForRoute}));
  DeleteRouteOnlyWaypoints(0);
  EXPECT_EQ(GetRouteRecords()[0].inUse, 0) << "the route goes first";
  WaypointRecord w{};
  EXPECT_EQ(WaypointStore::Get(w, poi), 0) << "made for the route from coordinates";
  EXPECT_EQ(WaypointStore::Get(w, shared), 1) << "another route lists it";
  EXPECT_EQ(WaypointStore::Get(w, ordinary), 1) << "an ordinary waypoint";
  EXPECT_EQ(WaypointStore::Get(w, stored), 1) << "a stored waypoint of the route";
  EXPECT_EQ(WaypointNameIndex::Count(), 4);
  // The other route keeps its leg to the shared waypoint.
  ExpectLegs(1, {other, shared});
}

}  // namespace
}  // namespace ostrel
