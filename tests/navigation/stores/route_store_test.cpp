// The route store: building routes leg by leg, committing, following legs in
// travel direction on reversed routes, deleting, activating, the membership
// bits shared with the waypoint store, and the start-up check of each route.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "frame/settings/settings_store.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/navigation/waypoint_test_support.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using nav_test::BuildRoute;
using nav_test::LegBetween;
using nav_test::MakeWaypoint;
using nav_test::Notices;
using nav_test::Point;
using testing::kPi;

// Each test starts with 40 stored waypoints whose number equals their slot, so Point(7) in a test
// means the waypoint named R7. The routes themselves start out empty and are built by the test.
class RouteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stores are reached through static calls and outlive a test, so the reset must come
    // before the waypoints are put in.
    nav_test::ResetWaypointWorld();
    // Waypoints 0..39 about 685 m apart along a parallel.
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(WaypointStore::Put(MakeWaypoint("R" + std::to_string(i), 52.0, 4.0 + 0.01 * i), i), 1);
  }
  void TearDown() override {
    nav_test::ResetWaypointWorld();
    nav_test::RemoveNoticeRecorder();
  }
  // This is a reference into the live records: later store calls show through it. A test that
  // needs the state before a call must take a copy, as the delete test does.
  static const RouteRecord& Route(int r) { return GetRouteRecords()[r]; }
  // Makes a leg that need not fit the ground between its points. AppendLeg takes length and
  // bearings as given, so a 10 m leg between waypoints 685 m apart is accepted.
  static LegRecord Leg(float length, float bearing = 1.0f, float back = 4.0f) { return {length, bearing, back}; }
};

// Two legs share their middle point, so n legs fill n + 1 points: leg n runs from point n to point
// n + 1.
TEST_F(RouteStoreTest, LegsAreAppendedPointByPoint) {
  const LegRecord first = LegBetween(0, 1);
  ASSERT_EQ(RouteStore::AppendLeg(3, first, Point(0), Point(1)), 1);
  ASSERT_EQ(RouteStore::AppendLeg(3, LegBetween(1, 2), Point(1), Point(2)), 1);
  EXPECT_EQ(Route(3).legCount, 2);
  EXPECT_EQ(Route(3).points[0].waypoint, 0);
  EXPECT_EQ(Route(3).points[1].waypoint, 1);
  EXPECT_EQ(Route(3).points[2].waypoint, 2);
  EXPECT_FLOAT_EQ(Route(3).legs[0].length, first.length);
  // One hundredth of a degree of longitude is about 1113 m at the equator, and times cos 52°
  // (0.616) that gives about 685 m.
  EXPECT_NEAR(first.length, 685.0, 5.0);
  // Appending alone does not put a route in use; that takes a Commit. The checksum has to hold in
  // this half-built state as well.
  EXPECT_EQ(Route(3).inUse, 0);
  EXPECT_TRUE(nav_test::RouteChecksumsHold());
  EXPECT_EQ(GetRouteMembership(1), 0u) << "no membership before the commit";
}

TEST_F(RouteStoreTest, AppendLegRefusals) {
  ASSERT_TRUE(BuildRoute(1, {0, 1}));
  // Route 2 is filled to its limit of 30 legs but not committed, so the case of the 31st leg can
  // fail for the leg count alone. Route 1 above is committed with one leg, so it is refused for
  // being in use and not for being full.
  for (int i = 0; i < kRouteLegs; ++i) ASSERT_EQ(RouteStore::AppendLeg(2, Leg(10.0f), Point(i), Point(i + 1)), 1);
  // Each case has one thing wrong and is otherwise acceptable. The NaN length matters because
  // every ordered comparison with NaN is false, so a test of the form "too short, refuse" would
  // let it through.
  struct Case {
    const char* what;
    int route;
    LegRecord leg;
    RoutePointRef from, to;
  } cases[] = {
      {"a leg of 0.5 m", 0, Leg(0.5f), Point(0), Point(1)},
      {"a leg of no length", 0, Leg(std::nanf("")), Point(0), Point(1)},
      {"both ends the same waypoint", 0, Leg(100.0f), Point(4), Point(4)},
      {"a 31st leg", 2, Leg(100.0f), Point(30), Point(31)},
      {"a committed route", 1, Leg(100.0f), Point(1), Point(2)},
      {"route 20", kRouteCount, Leg(100.0f), Point(0), Point(1)},
      {"route -1", -1, Leg(100.0f), Point(0), Point(1)},
      {"waypoint 1008", 0, Leg(100.0f), Point(0), Point(kWaypointSlots)},
      {"waypoint -1", 0, Leg(100.0f), Point(-1), Point(0)},
  };
  // A copy of all the records, compared byte by byte below, shows that a refused call leaves
  // nothing half written, checksums included.
  const RouteRecords before = GetRouteRecords();
  for (const Case& c : cases) EXPECT_EQ(RouteStore::AppendLeg(c.route, c.leg, c.from, c.to), 0) << c.what;
  EXPECT_EQ(std::memcmp(&before, &GetRouteRecords(), sizeof before), 0);
  // Together with the refused 0.5 m this pins the limit: a leg must be longer than half a metre.
  // Both ends carry the number 4 here, but their kinds differ, so they do not count as the same
  // point.
  EXPECT_EQ(RouteStore::AppendLeg(0, Leg(0.51f), Point(4), {1, 4}), 1) << "ends of different kinds differ";
}

TEST_F(RouteStoreTest, CommitNeedsALegAndMarksEveryWaypointPoint) {
  // Route 0 has no legs yet, and an empty route must not come into use, because there would be no
  // leg to make active.
  EXPECT_EQ(RouteStore::Commit(0), 0);
  EXPECT_EQ(Route(0).inUse, 0);
  ASSERT_TRUE(BuildRoute(0, {5, 6, 7}));
  EXPECT_EQ(Route(0).inUse, 1);
  // The comparison is for equality, so a stray bit of another route would fail as well as a
  // missing one.
  for (int w : {5, 6, 7}) EXPECT_EQ(GetRouteMembership(w), RouteMembershipBit(0)) << w;
  EXPECT_EQ(GetRouteMembership(8), 0u);
  EXPECT_EQ(WaypointStore::Delete(6), 0) << "a waypoint of a route stays";
}

// Reversing leaves points and legs where they are and sets a flag. GetLeg then maps travel leg j
// to stored leg legCount - 1 - j and swaps both the ends and the two bearings. With 3 legs, travel
// leg 0 is stored leg 2 (13 to 12) and travel leg 2 is stored leg 0 (11 to 10).
TEST_F(RouteStoreTest, ReversedRouteHandsOutLegsInTravelDirection) {
  ASSERT_TRUE(BuildRoute(4, {10, 11, 12, 13}));
  // Copied before the reverse, so the values handed out later are compared with the leg as it was
  // built.
  const LegRecord stored2 = Route(4).legs[2];
  ASSERT_EQ(RouteStore::Reverse(4), 1);
  EXPECT_EQ(Route(4).reversed, 1);
  EXPECT_EQ(Route(4).activeLeg, 2) << "the first leg of the new direction, in stored order";
  LegRecord leg{};
  RoutePointRef from{}, to{};
  ASSERT_EQ(RouteStore::GetLeg(4, 0, leg, from, to), 1);
  EXPECT_EQ(from.waypoint, 13);
  EXPECT_EQ(to.waypoint, 12);
  EXPECT_FLOAT_EQ(leg.length, stored2.length);
  EXPECT_FLOAT_EQ(leg.bearing, stored2.backBearing);
  EXPECT_FLOAT_EQ(leg.backBearing, stored2.bearing);
  // The waypoints run east, so a stored leg has a bearing near pi / 2 and a back bearing near 3 pi
  // / 2. Travelled backwards, the back bearing becomes the course, in radians.
  EXPECT_NEAR(leg.bearing, 1.5 * kPi, 0.01) << "travelling west";
  int active = -1;
  ASSERT_EQ(RouteStore::GetActiveLeg(4, active), 1);
  // The record holds stored leg 2, while callers get travel order: 3 - 1 - 2 = 0.
  EXPECT_EQ(active, 0);
  ASSERT_EQ(RouteStore::GetLeg(4, 2, leg, from, to), 1);
  EXPECT_EQ(from.waypoint, 11);
  EXPECT_EQ(to.waypoint, 10);
  EXPECT_EQ(RouteStore::GetLeg(4, 3, leg, from, to), 0);
  EXPECT_EQ(RouteStore::GetLeg(4, -1, leg, from, to), 0);
}

TEST_F(RouteStoreTest, ReversingTwiceRestoresTheFirstDirectionWithLegZeroActive) {
  ASSERT_TRUE(BuildRoute(4, {10, 11, 12, 13}));
  // Leg 1 is the middle one of three and would stay 1 if Reverse merely mirrored the active leg.
  // Ending at 0 shows that each reverse goes to the first leg of its new direction: stored leg 2
  // after the first, stored leg 0 after the second.
  ASSERT_EQ(RouteStore::SetActiveLeg(4, 1), 1);
  ASSERT_EQ(RouteStore::Reverse(4), 1);
  ASSERT_EQ(RouteStore::Reverse(4), 1);
  EXPECT_EQ(Route(4).reversed, 0);
  EXPECT_EQ(Route(4).activeLeg, 0);
  LegRecord leg{};
  RoutePointRef from{}, to{};
  ASSERT_EQ(RouteStore::GetLeg(4, 0, leg, from, to), 1);
  EXPECT_EQ(from.waypoint, 10);
  EXPECT_EQ(to.waypoint, 11);
  EXPECT_TRUE(nav_test::RouteChecksumsHold());
}

TEST_F(RouteStoreTest, ActiveLegIsSetInTravelDirection) {
  ASSERT_TRUE(BuildRoute(2, {0, 1, 2, 3, 4}));
  // The notice is a counter, so it is set to zero after building the route and the counts below
  // belong to the calls of this test.
  Notices().navSolutionStale = 0;
  ASSERT_EQ(RouteStore::SetActiveLeg(2, 3), 1);
  EXPECT_EQ(Route(2).activeLeg, 3);
  EXPECT_EQ(Notices().navSolutionStale, 1);
  ASSERT_EQ(RouteStore::Reverse(2), 1);
  // This variant changes the active leg without raising the stale notice, so the count stays at
  // the 2 reached by SetActiveLeg and Reverse.
  ASSERT_EQ(RouteStore::SetActiveLegNoRefresh(2, 1), 1);
  EXPECT_EQ(Route(2).activeLeg, 2) << "travel leg 1 of 4 reversed is stored leg 2";
  EXPECT_EQ(Notices().navSolutionStale, 2) << "only the reverse made the solution stale";
  // With 4 legs the valid numbers are 0 to 3. A refused number must leave the active leg alone.
  for (int j : {-1, 4, 100}) EXPECT_EQ(RouteStore::SetActiveLeg(2, j), 0) << j;
  EXPECT_EQ(Route(2).activeLeg, 2);
  EXPECT_TRUE(nav_test::RouteChecksumsHold());
}

TEST_F(RouteStoreTest, RouteNotInUseRefusesFollowing) {
  // The route has a leg but is not committed, so the refusals below come from its not being in use
  // and not from a missing leg.
  ASSERT_EQ(RouteStore::AppendLeg(6, LegBetween(0, 1), Point(0), Point(1)), 1);
  LegRecord leg{};
  RoutePointRef from{}, to{};
  // A value no call would produce, to show that a refused GetActiveLeg leaves the caller's
  // variable untouched. GetActiveRoute differs: it writes -1 when there is no active route.
  int j = -7;
  EXPECT_EQ(RouteStore::GetLeg(6, 0, leg, from, to), 0);
  EXPECT_EQ(RouteStore::GetActiveLeg(6, j), 0);
  EXPECT_EQ(j, -7);
  EXPECT_EQ(RouteStore::SetActiveLeg(6, 0), 0);
  EXPECT_EQ(RouteStore::Reverse(6), 0);
  EXPECT_EQ(RouteStore::Delete(6), 0);
  EXPECT_EQ(Notices().navSolutionStale, 0);
}

TEST_F(RouteStoreTest, DeleteClearsOnlyItsOwnBitAndKeepsPointsAndLegs) {
  ASSERT_TRUE(BuildRoute(0, {20, 21, 22}));
  ASSERT_TRUE(BuildRoute(7, {22, 23}));
  // Waypoint 22 now carries three marks: route 0, route 7 and the goto. Deleting route 0 may take
  // only the first; clearing the whole word would let a waypoint be deleted while route 7 still
  // uses it.
  SetRouteMembership(22, kGotoMembership);
  // This has to be a copy, since a reference would follow the record through the delete.
  const RouteRecord before = Route(0);
  ASSERT_EQ(RouteStore::Delete(0), 1);
  EXPECT_EQ(Notices().navSolutionStale, 1);
  EXPECT_EQ(Route(0).inUse, 0);
  // The leg count of zero is what empties the slot. The old points and legs stay in place, and the
  // next AppendLeg overwrites them from point 0.
  EXPECT_EQ(Route(0).legCount, 0);
  EXPECT_EQ(std::memcmp(Route(0).points, before.points, sizeof before.points), 0);
  EXPECT_EQ(std::memcmp(Route(0).legs, before.legs, sizeof before.legs), 0);
  EXPECT_EQ(GetRouteMembership(20), 0u);
  EXPECT_EQ(GetRouteMembership(22), RouteMembershipBit(7) | kGotoMembership);
  EXPECT_EQ(WaypointStore::Delete(20), 1) << "no longer in a route";
  EXPECT_EQ(RouteStore::Delete(0), 0) << "already free";
  EXPECT_TRUE(nav_test::RouteChecksumsHold());
  ASSERT_TRUE(BuildRoute(0, {30, 31})) << "a deleted slot is built anew from its first point";
  EXPECT_EQ(Route(0).legCount, 1);
}

TEST_F(RouteStoreTest, DeleteAllFreesEveryRoute) {
  // Neighbouring routes share a waypoint: waypoint 1 ends route 0 and starts route 1. Inner
  // waypoints therefore carry two bits, and both must be gone afterwards.
  for (int r = 0; r < kRouteCount; ++r) ASSERT_TRUE(BuildRoute(r, {r, r + 1}));
  RouteStore::DeleteAll();
  for (int r = 0; r < kRouteCount; ++r) EXPECT_EQ(Route(r).inUse, 0) << r;
  for (int w = 0; w < 40; ++w) EXPECT_EQ(GetRouteMembership(w), 0u) << w;
}

TEST_F(RouteStoreTest, ResetUnderConstructionDropsAHalfBuiltRouteOnly) {
  ASSERT_EQ(RouteStore::AppendLeg(9, LegBetween(0, 1), Point(0), Point(1)), 1);
  ASSERT_EQ(RouteStore::ResetUnderConstruction(9), 1);
  EXPECT_EQ(Route(9).legCount, 0);
  // Without the reset this leg would have been added behind the old one and its start would not be
  // point 0.
  ASSERT_EQ(RouteStore::AppendLeg(9, LegBetween(5, 6), Point(5), Point(6)), 1);
  EXPECT_EQ(Route(9).points[0].waypoint, 5) << "the next upload starts from point 0";
  ASSERT_TRUE(BuildRoute(10, {1, 2}));
  // A committed route is refused and keeps its leg; taking it out of use is the job of Delete,
  // which also clears the memberships.
  EXPECT_EQ(RouteStore::ResetUnderConstruction(10), 0);
  EXPECT_EQ(Route(10).legCount, 1);
  EXPECT_EQ(RouteStore::ResetUnderConstruction(kRouteCount), 0);
  EXPECT_TRUE(nav_test::RouteChecksumsHold());
}

TEST_F(RouteStoreTest, ActivateAndStopRouteNavigation) {
  // Starts from a mode that neither activating (0) nor stopping (2) leaves behind, so the change
  // is visible.
  WriteSetting(setting::NavigationMode, uint32_t{1});
  int route = 5;
  EXPECT_FALSE(GetActiveRoute(route));
  EXPECT_EQ(route, -1);
  ActivateRoute(12);
  EXPECT_EQ(Notices().clearGoto, 1);
  EXPECT_EQ(Notices().clearBacktrack, 1);
  EXPECT_EQ(Notices().navSolutionStale, 1);
  EXPECT_EQ(ReadSetting(setting::NavigationMode), 0u);
  EXPECT_EQ(ReadSetting(setting::ActiveRoute), 12);
  EXPECT_EQ(GetMapRefresh() & (kMapRefreshWaypoints | kMapRefreshFull), kMapRefreshWaypoints | kMapRefreshFull);
  EXPECT_TRUE(GetActiveRoute(route)) << "whether the route is in use is not asked";
  EXPECT_EQ(route, 12);

  // Numbers outside 0 to 19 are ignored altogether: route 12 stays active and the goto is not
  // cleared a second time.
  ActivateRoute(kRouteCount);
  ActivateRoute(-1);
  EXPECT_EQ(ReadSetting(setting::ActiveRoute), 12);
  EXPECT_EQ(Notices().clearGoto, 1);

  // Activating has set the same refresh bits, so they are cleared here for the later check to see
  // those set by stopping.
  ClearMapRefresh(~0u);
  StopRouteNavigation();
  EXPECT_EQ(ReadSetting(setting::NavigationMode), 2u);
  EXPECT_EQ(ReadSetting(setting::ActiveRoute), -1);
  EXPECT_EQ(GetMapRefresh() & (kMapRefreshWaypoints | kMapRefreshFull), kMapRefreshWaypoints | kMapRefreshFull);
  EXPECT_EQ(Notices().navSolutionStale, 2);
  EXPECT_FALSE(GetActiveRoute(route));
  EXPECT_EQ(route, -1);
}

TEST_F(RouteStoreTest, SwapBytesExchangesTwoAreas) {
  char a[5] = "abcd", b[5] = "wxyz";
  // Only three of the four letters are exchanged, so the untouched fourth shows that the length is
  // kept to.
  SwapBytes(a, b, 3);
  EXPECT_STREQ(a, "wxyd");
  EXPECT_STREQ(b, "abcz");
}

TEST_F(RouteStoreTest, StartUpCheckResetsDamagedRoutesAndRebuildsMemberships) {
  ASSERT_TRUE(BuildRoute(0, {0, 1, 2}));
  ASSERT_TRUE(BuildRoute(1, {2, 3}));
  ASSERT_TRUE(BuildRoute(2, {4, 5}));
  // With the bits wiped, any membership seen after Validate must have been rebuilt from the
  // routes.
  ClearAllRouteMemberships();
  GetRouteRecords()[1].legs[0].length += 1.0f;  // damaged checksum
  // The routes are checked as part of the waypoint check. Its result speaks of the waypoint block
  // only, so it is 0 although route 1 is reset.
  ASSERT_EQ(WaypointStore::Validate(0), 0);
  EXPECT_EQ(Route(0).inUse, 1);
  EXPECT_EQ(Route(1).inUse, 0);
  EXPECT_EQ(Route(1).legCount, 0);
  EXPECT_EQ(Route(2).inUse, 1);
  // Waypoint 2 was in routes 0 and 1; only the route that passed the check marks it again.
  EXPECT_EQ(GetRouteMembership(2), RouteMembershipBit(0));
  EXPECT_EQ(GetRouteMembership(3), 0u);
  EXPECT_EQ(GetRouteMembership(5), RouteMembershipBit(2));
  EXPECT_TRUE(nav_test::RouteChecksumsHold());
}

TEST_F(RouteStoreTest, StartUpCheckResetsRoutesThatCannotBeFollowed) {
  // Route 8 has 2 legs and 3 points, so active leg 2 is one past the last valid number and point 2
  // is the end of the last leg.
  struct Case {
    const char* what;
    void (*damage)(RouteRecord&);
  } cases[] = {
      {"40 legs", [](RouteRecord& r) { r.legCount = 40; }},
      {"negative legs", [](RouteRecord& r) { r.legCount = -3; }},
      {"in use without legs", [](RouteRecord& r) { r.legCount = 0; }},
      {"active leg past the end", [](RouteRecord& r) { r.activeLeg = 2; }},
      {"a point naming waypoint 5000", [](RouteRecord& r) { r.points[2].waypoint = 5000; }},
  };
  for (const Case& c : cases) {
    // Each case needs a whole route again, since the check has reset the one before.
    nav_test::ResetWaypointWorld();
    for (int i = 0; i < 3; ++i) WaypointStore::Put(MakeWaypoint("P" + std::to_string(i), 1.0, i * 0.01), i);
    ASSERT_TRUE(BuildRoute(8, {0, 1, 2}));
    RouteRecord& r = GetRouteRecords()[8];
    c.damage(r);
    // The checksum is made to match the damaged record. Otherwise the checksum alone would reject
    // the route and the checks of its contents would not be reached.
    r.checksum = static_cast<int16_t>(WordXorChecksum(&r, kRouteCheckedHalfwords));
    ASSERT_EQ(WaypointStore::Validate(0), 0) << c.what;
    EXPECT_EQ(Route(8).inUse, 0) << c.what;
    EXPECT_EQ(Route(8).legCount, 0) << c.what;
    for (int w = 0; w < 3; ++w) EXPECT_EQ(GetRouteMembership(w), 0u) << c.what;
  }
}

TEST_F(RouteStoreTest, DamagedWaypointBlockResetsEveryRoute) {
  ASSERT_TRUE(BuildRoute(0, {0, 1}));
  ASSERT_TRUE(BuildRoute(19, {1, 2}));
  // Slot 900 holds no waypoint, yet the checksum covers it too, and one wrong byte there condemns
  // the whole block. The routes are then reset as well, because they refer to waypoints by slot
  // number.
  GetWaypointStore().slots[900].name[0] = 'Q';
  ASSERT_EQ(WaypointStore::Validate(0), 1);
  EXPECT_EQ(Route(0).inUse, 0);
  EXPECT_EQ(Route(19).inUse, 0);
  EXPECT_EQ(GetRouteMembership(1), 0u);
  // A membership left behind would make this delete refuse, as it does for a waypoint of a route.
  EXPECT_EQ(WaypointStore::Delete(1), 1);
  EXPECT_TRUE(nav_test::RouteChecksumsHold());
  EXPECT_TRUE(nav_test::WaypointChecksumHolds());
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// Every change of what a route is raises the change count; following
// another leg does not, and neither does a refused change.
TEST_F(RouteStoreTest, ChangeCountFollowsTheShapeOfTheRoutesNotTheActiveLeg) {
  uint32_t before = RouteChangeCount();
  // Each call compares with the count seen by the previous call and then moves on, so it reports
  // on the steps in between. It asks only whether the count differs, not by how much.
  auto changed = [&before]() {
    const uint32_t now = RouteChangeCount();
    const bool raised = now != before;
    before = now;
    return raised;
  };
  ASSERT_EQ(RouteStore::AppendLeg(5, LegBetween(0, 1), Point(0), Point(1)), 1);
  EXPECT_TRUE(changed()) << "a leg appended";
  ASSERT_EQ(RouteStore::AppendLeg(5, LegBetween(1, 2), Point(1), Point(2)), 1);
  ASSERT_EQ(RouteStore::Commit(5), 1);
  EXPECT_TRUE(changed()) << "committed";
  ASSERT_EQ(RouteStore::SetActiveLeg(5, 1), 1);
  ASSERT_EQ(RouteStore::SetActiveLegNoRefresh(5, 0), 1);
  EXPECT_FALSE(changed()) << "another active leg";
  // Route 5 is committed by now, which is why the append is refused.
  EXPECT_EQ(RouteStore::AppendLeg(5, LegBetween(2, 3), Point(2), Point(3)), 0);
  EXPECT_FALSE(changed()) << "a refused append";
  ASSERT_EQ(RouteStore::Reverse(5), 1);
  EXPECT_TRUE(changed()) << "reversed";
  ASSERT_EQ(RouteStore::Delete(5), 1);
  EXPECT_TRUE(changed()) << "deleted";
  // The route was just deleted and its record is in order, so the reset reported here comes from
  // the true that is passed.
  ASSERT_EQ(RouteStore::Validate(5, true), 1);
  EXPECT_TRUE(changed()) << "reset by the start-up check";
}

}  // namespace
}  // namespace ostrel
