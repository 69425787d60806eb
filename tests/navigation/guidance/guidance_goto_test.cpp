// Goto and the navigation update: leg geometry, passed tests, speeds,
// alarms, and the target generation that replaces waiting for the update.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "frame/device/alarms.h"
#include "frame/settings/settings_store.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/guidance/nav_update.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/navigation/guidance_test_support.h"
#include "tests/navigation/waypoint_test_support.h"
#include "tests/support/maths_constants.h"

namespace ostrel::guidance_goto_test {
namespace {

using namespace nav_test;
using testing::kPi;
constexpr double kLat = 45.0;
constexpr double kLon = 10.0;

// Track mode 0 keeps track logging out of these tests, so the fixes they feed only drive the
// guidance.
class GuidanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGuidanceWorld();
    WriteSetting(setting::TrackMode, int32_t{0});
  }
  void TearDown() override { ResetGuidanceWorld(); }

  static int AddWaypoint(const char* name, double latDeg, double lonDeg) {
    return WaypointStore::Add(MakeWaypoint(name, latDeg, lonDeg));
  }
  // A Goto from (kLat, kLon) to a point 1000 m due north.
  static int GotoNorth() {
    // The fix must come before StartGoto, which refuses without one and takes this position as the
    // start of the leg. Later fixes move the receiver but not the leg.
    FeedFix(kLat, kLon, 0, 0);
    const int w = AddWaypoint("NORTH", NorthOf(kLat, 1000), kLon);
    EXPECT_EQ(StartGoto(w), 1);
    return w;
  }
  // Runs one navigation update on the last fix and returns the stored solution. It expects a
  // target, so tests without one call UpdateNavigationOnFix directly.
  static NavSolution Update() {
    UpdateNavigationOnFix();
    NavSolution s{};
    EXPECT_EQ(GetNavSolution(s), 1);
    return s;
  }
};

// With the velocity straight along the leg, closing speed equals ground speed. The time to go is
// 1000 m / 5 m/s = 200 s, and the arrival time is the fix time plus 200 s.
TEST_F(GuidanceTest, GotoOnTheLineHeadingNorth) {
  GotoNorth();
  FeedFix(kLat, kLon, 5.0, 0.0);
  const NavSolution s = Update();
  EXPECT_EQ(s.targetKind, kNavTargetGoto);
  EXPECT_NEAR(s.distance, 1000.0f, 0.01f);
  EXPECT_NEAR(s.bearing, 0.0f, 1e-5f);
  EXPECT_NEAR(s.crossTrackError, 0.0f, 0.01f);
  EXPECT_NEAR(s.turn, 0.0f, 1e-5f);
  EXPECT_NEAR(s.closingSpeed, 5.0f, 1e-4f);
  EXPECT_NEAR(s.ete, 200.0f, 0.01f);
  // The tolerance is wider here because a float near the end of a week resolves seconds only in
  // steps of 1/16.
  EXPECT_NEAR(s.eta, float(kTestSeconds + 200.0), 1.0f);
  EXPECT_EQ(s.leftOfLeg, 0);
  EXPECT_EQ(s.turnLeft, 0);
  EXPECT_EQ(s.legEndPassed, 0);
  EXPECT_EQ(std::string(s.destinationName, 5), "NORTH");
}

// At 10 m past the destination the leg end counts as passed, and for a Goto, which has a single
// leg, that also means arrival. Being 10 m away also satisfies the 61 m check.
TEST_F(GuidanceTest, GotoBeyondTheDestinationHasArrived) {
  GotoNorth();
  FeedFix(NorthOf(kLat, 1010), kLon, 5.0, 0.0);
  const NavSolution s = Update();
  EXPECT_EQ(s.legEndPassed, 1);
  EXPECT_EQ(s.arrived, 1);
  EXPECT_EQ(s.within61m, 1);
}

// The error itself carries no sign: 50 m west of a northbound leg gives 50 with leftOfLeg set, and
// 80 m east gives 80 with it cleared.
TEST_F(GuidanceTest, CrossTrackErrorSignAndSize) {
  GotoNorth();
  struct Case {
    double eastMetres;
    uint8_t left;
  } cases[] = {{-50.0, 1}, {80.0, 0}};
  for (const Case& c : cases) {
    // The east offset is computed at the latitude of the point, because a degree of longitude
    // shrinks away from the equator.
    FeedFix(NorthOf(kLat, 500), EastOf(NorthOf(kLat, 500), kLon, c.eastMetres), 5.0, 0.0);
    const NavSolution s = Update();
    EXPECT_NEAR(s.crossTrackError, std::fabs(c.eastMetres), 0.5) << c.eastMetres;
    EXPECT_EQ(s.leftOfLeg, c.left) << c.eastMetres;
    EXPECT_EQ(s.turnLeft, !c.left) << c.eastMetres;  // heading north, the target lies toward the leg
  }
}

// At 0.1 m/s the 1000 m would take 10000 s. Instead of such a figure the times and the speed along
// the leg are 0, while the closing speed is still reported as measured.
TEST_F(GuidanceTest, SlowClosingGivesNoTimes) {
  GotoNorth();
  FeedFix(kLat, kLon, 0.1, 0.0);
  const NavSolution s = Update();
  EXPECT_NEAR(s.closingSpeed, 0.1f, 1e-5f);
  EXPECT_EQ(s.ete, 0.0f);
  EXPECT_EQ(s.eta, 0.0f);
  EXPECT_EQ(s.speedAlongLeg, 0.0f);
}

TEST_F(GuidanceTest, ArrivalAlarmStrictlyInsideTheRadius) {
  GotoNorth();
  WriteSetting(setting::ArrivalAlarmDistance, int32_t{1});
  // The radius in metres goes into ArrivalAlarmState, while ArrivalAlarmDistance takes the integer
  // 1. The setting names suggest the reverse, so check the value types when changing either.
  WriteSetting(setting::ArrivalAlarmState, 100.0f);
  FeedFix(NorthOf(kLat, 899.9), kLon, 5.0, 0.0);  // 100.1 m away
  Update();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kArrival));
  FeedFix(NorthOf(kLat, 900.1), kLon, 5.0, 0.0);  // 99.9 m away
  Update();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kArrival));
  // A third fix still inside the radius must not raise the alarm again, which the count of 1 below
  // confirms.
  FeedFix(NorthOf(kLat, 950.0), kLon, 5.0, 0.0);
  Update();
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kArrival), 1);
}

// Unlike the arrival alarm, this one follows the current error: 60 m against a limit of 50 m
// raises it, and coming back to 40 m ends it.
TEST_F(GuidanceTest, CrossTrackAlarmFollowsTheLimit) {
  GotoNorth();
  WriteSetting(setting::XteAlarmDistance, int32_t{1});
  WriteSetting(setting::XteAlarmState, 50.0f);
  FeedFix(NorthOf(kLat, 500), EastOf(NorthOf(kLat, 500), kLon, 60.0), 5.0, 0.0);
  Update();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kCrossTrackError));
  FeedFix(NorthOf(kLat, 500), EastOf(NorthOf(kLat, 500), kLon, 40.0), 5.0, 0.0);
  Update();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kCrossTrackError));
}

// An update without a target must leave the last solution readable but still end the cross-track
// alarm, which would otherwise stay on with no leg to return to.
TEST_F(GuidanceTest, NoTargetKeepsTheSolutionAndClearsTheCrossTrackAlarm) {
  GotoNorth();
  WriteSetting(setting::XteAlarmDistance, int32_t{1});
  WriteSetting(setting::XteAlarmState, 50.0f);
  FeedFix(NorthOf(kLat, 500), EastOf(NorthOf(kLat, 500), kLon, 60.0), 5.0, 0.0);
  const NavSolution before = Update();
  ASSERT_TRUE(IsAlarmActive(AlarmKind::kCrossTrackError));
  LegRecord leg{};
  RoutePointRef from{}, to{};
  ClearGoto();
  ASSERT_EQ(GetGotoLeg(leg, from, to), 0);
  // ClearGoto discards the solution, so it is put back before the update. Without this step the
  // check below could not tell whether the update kept it.
  SetNavSolution(before);  // the last solution, as a page would still show it
  UpdateNavigationOnFix();
  NavSolution after{};
  EXPECT_EQ(GetNavSolution(after), 1);
  EXPECT_EQ(after.distance, before.distance);
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kCrossTrackError));
}

// A refused Goto must not end the navigation already running. Route 3 has to stay active with its
// destination unchanged.
TEST_F(GuidanceTest, StartGotoWithoutAFixStaysOff) {
  const int w = AddWaypoint("W", kLat, kLon);
  ASSERT_TRUE(BuildRoute(3, {w, AddWaypoint("V", kLat + 0.1, kLon)}));
  ActivateRoute(3);
  EXPECT_EQ(StartGoto(w), 0);
  int route = -1;
  EXPECT_TRUE(GetActiveRoute(route));
  EXPECT_EQ(route, 3);
  // The route's second point was added right after w and so sits in the next slot, which makes it
  // the end of the only leg.
  EXPECT_EQ(GetDestinationWaypoint(), w + 1);
}

// Starting a Goto stores the current position as a temporary waypoint named SRCE and marks both
// ends with the Goto membership. Clearing it deletes that start, removes the mark from the
// destination and resets the navigation mode.
TEST_F(GuidanceTest, GotoStartAndClearManageTheTemporaryStart) {
  const int w = GotoNorth();
  WaypointRecord start{};
  ASSERT_EQ(WaypointStore::Get(start, kGotoStartWaypoint), 1);
  EXPECT_EQ(std::string(start.name, 4), "SRCE");
  EXPECT_NEAR(start.latitude, kLat * kDeg, 1e-12);
  EXPECT_EQ(GetRouteMembership(kGotoStartWaypoint), kGotoMembership);
  EXPECT_EQ(GetRouteMembership(w), kGotoMembership);
  EXPECT_EQ(ReadSetting(setting::NavigationMode), 1u);
  EXPECT_EQ(GetDestinationWaypoint(), w);
  EXPECT_EQ(StartGoto(kGotoStartWaypoint), 0);  // the start is no destination
  // Starts the Goto afresh after the refused attempt above, so ClearGoto has a running one to
  // undo.
  ASSERT_EQ(StartGoto(w), 1);
  ClearGoto();
  EXPECT_EQ(WaypointStore::Get(start, kGotoStartWaypoint), 0);
  EXPECT_EQ(GetRouteMembership(w), 0u);
  // The navigation mode is 1 while a Goto runs and 2 when there is no target. Following a route
  // uses 0, as the damaged-setting test below sets it.
  EXPECT_EQ(ReadSetting(setting::NavigationMode), 2u);
  EXPECT_EQ(GetDestinationWaypoint(), -1);
  NavSolution s{};
  EXPECT_EQ(GetNavSolution(s), 0);
}

TEST_F(GuidanceTest, ActivatingARouteEndsTheGoto) {
  const int w = GotoNorth();
  const int v = AddWaypoint("V", kLat + 0.1, kLon);
  ASSERT_TRUE(BuildRoute(2, {w, v}));
  ActivateRoute(2);
  LegRecord leg{};
  RoutePointRef from{}, to{};
  EXPECT_EQ(GetGotoLeg(leg, from, to), 0);
  EXPECT_EQ(GetDestinationWaypoint(), v);
}

TEST_F(GuidanceTest, RouteLegAdvancesAtTheBisectorBeforeTheTurnPoint) {
  // North 1000 m, then 90 degrees right (east) 1000 m.
  const int a = AddWaypoint("A", kLat, kLon);
  const int b = AddWaypoint("B", NorthOf(kLat, 1000), kLon);
  // The longitude offset is taken at the latitude of B, so the second leg is 1000 m long and meets
  // the first at a right angle.
  const int c = AddWaypoint("C", NorthOf(kLat, 1000), EastOf(NorthOf(kLat, 1000), kLon, 1000));
  ASSERT_TRUE(BuildRoute(4, {a, b, c}));
  ActivateRoute(4);
  // 30 m short of the turn and 20 m east: not yet across the bisector (SE).
  FeedFix(NorthOf(kLat, 970), EastOf(kLat, kLon, 20), 5.0, 5.0);
  // Measured from B, this fix is 20 m east and 30 m south. Along the sum of the two leg
  // directions, north plus east, that is 20 - 30 = -10, still before the bisector. The next fix
  // gives 30 - 20 = +10 and lies beyond it.
  EXPECT_EQ(Update().legIndex, 0);
  // 20 m short of the turn and 30 m east: across it.
  FeedFix(NorthOf(kLat, 980), EastOf(kLat, kLon, 30), 5.0, 5.0);
  const NavSolution s = Update();
  EXPECT_EQ(s.legIndex, 1);
  // For a route, targetKind holds the route number itself, here 4.
  EXPECT_EQ(s.targetKind, 4);
  int j = -1;
  // The new leg must also reach the route store, since the next update continues from the leg
  // stored there.
  RouteStore::GetActiveLeg(4, j);
  EXPECT_EQ(j, 1);
}

// Fixes come every 10 m at 2 m/s, so their times are 5 s apart. Several fall within the 50 m
// radius of B and of C, yet each waypoint may raise its alarm only once, two in all.
TEST_F(GuidanceTest, WalkAlongARouteAdvancesLegsAndRaisesEachArrivalOnce) {
  const int a = AddWaypoint("A", kLat, kLon);
  const int b = AddWaypoint("B", NorthOf(kLat, 600), kLon);
  const int c = AddWaypoint("C", NorthOf(kLat, 1200), kLon);
  ASSERT_TRUE(BuildRoute(5, {a, b, c}));
  ActivateRoute(5);
  WriteSetting(setting::ArrivalAlarmDistance, int32_t{1});
  WriteSetting(setting::ArrivalAlarmState, 50.0f);
  int lastLeg = 0;
  // The walk ends 20 m beyond C so that the end of the last leg is passed and arrival is reported.
  for (int m = 0; m <= 1220; m += 10) {
    FeedFix(NorthOf(kLat, m), kLon, 2.0, 0.0, kTestSeconds + m / 2.0);
    const NavSolution s = Update();
    // The leg index may stay or grow but never fall back, even on the fixes around the turn from
    // one leg to the next.
    EXPECT_GE(s.legIndex, lastLeg);
    lastLeg = s.legIndex;
  }
  EXPECT_EQ(lastLeg, 1);
  NavSolution s{};
  GetNavSolution(s);
  EXPECT_EQ(s.arrived, 1);
  EXPECT_NE(FindAlarm(AlarmKind::kArrival, int16_t(b)), nullptr);
  EXPECT_NE(FindAlarm(AlarmKind::kArrival, int16_t(c)), nullptr);
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kArrival), 2);
}

// The settings say a route is followed but name route 900. The update and the destination lookup
// must treat this as no target and must not index the route records with it.
TEST_F(GuidanceTest, DamagedActiveRouteSettingIsNoTarget) {
  FeedFix(kLat, kLon, 5.0, 0.0);
  WriteSetting(setting::NavigationMode, uint32_t{0});
  WriteSetting(setting::ActiveRoute, int16_t{900});
  UpdateNavigationOnFix();
  NavSolution s{};
  EXPECT_EQ(GetNavSolution(s), 0);
  EXPECT_EQ(GetDestinationWaypoint(), -1);
}

// A result computed for an old target carries the generation read when its computation began.
// InvalidateNavSolution moves the generation on, so that result is refused, while the same data
// with the current number is accepted.
TEST_F(GuidanceTest, ResultForAChangedTargetIsDropped) {
  GotoNorth();
  FeedFix(kLat, kLon, 5.0, 0.0);
  NavSolution s = Update();
  const uint32_t generation = NavTargetGeneration();
  InvalidateNavSolution();
  EXPECT_FALSE(PublishNavSolution(s, generation));
  EXPECT_EQ(GetNavSolution(s), 0);
  EXPECT_TRUE(PublishNavSolution(s, NavTargetGeneration()));
}

// One thread feeds fixes and updates while this one starts and clears the Goto. A lock taken in
// opposite orders would show up as a hang. The single results in between depend on timing and are
// not checked.
TEST_F(GuidanceTest, ConcurrentUpdateAndStartGotoNeverDeadlock) {
  const int w = GotoNorth();
  FeedFix(kLat, kLon, 5.0, 0.0);
  std::atomic<bool> stop{false};
  std::atomic<int> updates{0};
  std::thread receiver([&] {
    while (!stop.load()) {
      FeedFix(kLat, kLon, 5.0, 0.0);
      // Calls the update directly, since the Goto may just have been cleared and the fixture's
      // Update expects a solution.
      UpdateNavigationOnFix();
      ++updates;
    }
  });
  for (int i = 0; i < 300; ++i) {
    // EXPECT is used and not ASSERT, because returning early would destroy a thread that is still
    // joinable, and that ends the whole program.
    EXPECT_EQ(StartGoto(w), 1);
    if (i % 3 == 0) ClearGoto();
  }
  while (updates.load() < 10) std::this_thread::yield();
  // The flag has to be set before join, or the receiver loop would never end. The yield loop
  // before it makes sure that at least ten updates really ran.
  stop = true;
  receiver.join();
  ASSERT_EQ(StartGoto(w), 1);
  NavSolution s = Update();
  EXPECT_EQ(s.targetKind, kNavTargetGoto);
}

}  // namespace
}  // namespace ostrel::guidance_goto_test
