// The simulator: starting and stopping with the demonstration route, the
// step's motion and time cap, route restart, the whole chain without a
// receiver, and the external-power check.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/fix/external_power_check.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/route_store.h"
#include "navigation/guidance/simulator.h"
#include "navigation/track/track_log.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/win/power.h"
#include "tests/navigation/guidance_test_support.h"
#include "tests/navigation/nav_test_support.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using namespace nav_test;
using testing::kEarthRadius;
using testing::kPi;

// The power status override is a process-wide setting outside the guidance world, so it has to be
// removed separately after each test.
class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGuidanceWorld(); }
  void TearDown() override {
    ResetGuidanceWorld();
    win::ClearPowerStatusOverride();
  }

  // Gives an all-zero fix when none is stored, so tests feed a fix before they compare positions.
  static PositionFix CurrentFix() {
    PositionFix fix{};
    FixHeader header{};
    GetCurrentFix(fix, header);
    return fix;
  }
  static bool Simulating() { return (StatusFlags().load() & kStatusSimulation) != 0; }
  static int SimWaypoint(const char* name) {
    int w = -1;
    return WaypointStore::FindByName(name, w) ? w : -1;
  }
  // One step `dt` seconds after the current fix.
  static void StepAfter(double dt) {
    // The clock is set before the step because the step works out its elapsed time from the clock
    // and the current fix. Taking the time from the fix makes `dt` exact and independent of real
    // time.
    const PositionFix fix = CurrentFix();
    SetClock(fix.week, fix.secondsOfWeek + dt);
    RunSimulatorStep();
  }
};

// The simulation starts from the current position, so without one it must be refused and leave the
// status flag clear.
TEST_F(SimulatorTest, NoFixNoSimulation) {
  EXPECT_EQ(CreateSimulatorRoute(0, 0, 0, false), 0);
  EXPECT_FALSE(Simulating());
}

// In automatic mode the route is built from temporary waypoints around the fix and activated at
// leg 0. Stopping must remove the waypoints and the route again, so that no demonstration data
// stays among the user's own.
TEST_F(SimulatorTest, AutomaticModeLaysOutAndRemovesTheDemonstrationRoute) {
  FeedFix(40.0, -3.0, 0, 0);
  ASSERT_EQ(CreateSimulatorRoute(0, 0, 0, false), 1);
  EXPECT_TRUE(Simulating());
  const int a = SimWaypoint("SIM001"), b = SimWaypoint("SIM002"), c = SimWaypoint("SIM003");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_GE(c, 0);
  WaypointRecord pb{}, pc{};
  WaypointStore::Get(pb, b);
  WaypointStore::Get(pc, c);
  EXPECT_NEAR((pb.latitude - 40.0 * kDeg) * kEarthRadius, 4831.287, 0.01);
  // The difference is taken as start minus SIM003 because the point lies to the west. The cosine
  // of the latitude turns the longitude angle into metres on the ground.
  EXPECT_NEAR((-3.0 * kDeg - pc.longitude) * kEarthRadius * std::cos(pc.latitude), 3220.858, 0.01);
  const RouteRecord& r = GetRouteRecords()[kSimulatorRoute];
  EXPECT_TRUE(r.inUse);
  EXPECT_EQ(r.legCount, 3);
  int route = -1, leg = -1;
  ASSERT_TRUE(GetActiveRoute(route));
  EXPECT_EQ(route, kSimulatorRoute);
  RouteStore::GetActiveLeg(route, leg);
  EXPECT_EQ(leg, 0);
  // A second call reports success while the simulation runs, so callers need not check the state
  // first.
  EXPECT_EQ(CreateSimulatorRoute(0, 0, 0, false), 1);  // already on: nothing more
  StopSimulator();
  EXPECT_FALSE(Simulating());
  EXPECT_EQ(SimWaypoint("SIM001"), -1);
  EXPECT_EQ(SimWaypoint("SIM003"), -1);
  EXPECT_FALSE(GetRouteRecords()[kSimulatorRoute].inUse);
  EXPECT_FALSE(GetActiveRoute(route));
}

// The motion is capped but the time is not: 25 s at 10 m/s moves the position only 10 s * 10 m/s =
// 100 m, while the new fix still carries the clock's full 25 s. Otherwise the simulated time would
// fall behind the clock.
TEST_F(SimulatorTest, StepTimeIsCappedAtTenSeconds) {
  FeedFix(10.0, 10.0, 0, 0);
  ASSERT_EQ(CreateSimulatorRoute(kSimulatorUserHeading, 10.0f, 0.0f, true), 1);
  const PositionFix before = CurrentFix();
  StepAfter(25.0);
  const PositionFix after = CurrentFix();
  EXPECT_NEAR((after.latitude - before.latitude) * kEarthRadius, 100.0, 1e-3);
  EXPECT_EQ(after.simulated, 255);
  EXPECT_EQ(after.satellitesUsed, 4);
  EXPECT_NEAR(after.secondsOfWeek, before.secondsOfWeek + 25.0, 1e-3);
  EXPECT_NE(StatusFlags().load() & kStatusReceiverPosition, 0u);
}

// At 60 degrees the parallel has half the equator's radius, as cos 60 = 0.5, so 10 m east is twice
// the longitude change it would be at the equator. The latitude must not move.
TEST_F(SimulatorTest, EastwardStepAtSixtyDegrees) {
  FeedFix(60.0, 5.0, 0, 0);
  ASSERT_EQ(CreateSimulatorRoute(kSimulatorUserHeading, 10.0f, float(kPi / 2), true), 1);
  const PositionFix before = CurrentFix();
  StepAfter(1.0);
  const PositionFix after = CurrentFix();
  EXPECT_NEAR(after.longitude - before.longitude, 10.0 / (kEarthRadius * 0.5), 1e-9);
  EXPECT_NEAR(after.latitude, before.latitude, 1e-9);
  VelocityRecord v{};
  ASSERT_EQ(GetVelocity(v), 1);
  EXPECT_NEAR(v.east, 10.0, 1e-5);
}

// The course over ground that the pages and the PC link read follows the
// heading, kept within a whole turn.
TEST_F(SimulatorTest, TheCourseOverGroundIsTheHeading) {
  // Headings just outside a turn are included on purpose: -0.1 must become 2 pi - 0.1 and 2 pi +
  // 0.2 must become 0.2. The field courseCopy, by contrast, keeps the heading as it was given.
  const std::pair<float, double> cases[] = {
      {float(kPi / 2), kPi / 2}, {0.0f, 0.0}, {-0.1f, 2 * kPi - 0.1}, {float(2 * kPi + 0.2), 0.2}};
  for (const auto& [heading, course] : cases) {
    SCOPED_TRACE(heading);
    // Each case needs its own start, because the heading is handed over when the simulation is
    // created.
    ResetGuidanceWorld();
    FeedFix(47.0, 8.0, 0, 0);
    ASSERT_EQ(CreateSimulatorRoute(kSimulatorUserHeading, 10.0f, heading, true), 1);
    StepAfter(1.0);
    VelocityRecord v{};
    ASSERT_EQ(GetVelocity(v), 1);
    EXPECT_NEAR(v.course, course, 1e-5);
    EXPECT_FLOAT_EQ(v.courseCopy, heading);
    StopSimulator();
  }
}

TEST_F(SimulatorTest, StepsOverThePoleStayFinite) {
  // The start is about 11 m from the pole and each step covers 50 m/s * 10 s = 500 m, so the first
  // one already crosses it. There the cosine of the latitude approaches 0, and an unguarded
  // division would give huge or infinite longitudes.
  FeedFix(89.9999, 0.0, 0, 0);
  ASSERT_EQ(CreateSimulatorRoute(kSimulatorUserHeading, 50.0f, 0.3f, true), 1);
  for (int i = 0; i < 5; ++i) StepAfter(10.0);
  const PositionFix fix = CurrentFix();
  EXPECT_TRUE(std::isfinite(fix.latitude));
  EXPECT_TRUE(std::isfinite(fix.longitude));
  EXPECT_LE(fix.latitude, kPi / 2);
  EXPECT_LE(std::fabs(fix.longitude), kPi);
}

// Leg 2 is the last one. A planted solution that reports arrival on this route must make the next
// step set the active leg back to 0, which keeps the demonstration running in a loop.
TEST_F(SimulatorTest, FinishedRouteRestartsAtLegZero) {
  FeedFix(40.0, -3.0, 0, 0);
  ASSERT_EQ(CreateSimulatorRoute(0, 0, 0, false), 1);
  RouteStore::SetActiveLeg(kSimulatorRoute, 2);
  NavSolution s{};
  s.targetKind = kSimulatorRoute;
  s.arrived = 1;
  SetNavSolution(s);
  StepAfter(1.0);
  int leg = -1;
  RouteStore::GetActiveLeg(kSimulatorRoute, leg);
  EXPECT_EQ(leg, 0);
}

// Only the clock is moved by hand here. Each simulator step has to feed the fix through
// navigation, track log and trip computer by itself, as a receiver would.
TEST_F(SimulatorTest, DrivesTheWholeChainAroundTheRoute) {
  FeedFix(40.0, -3.0, 0, 0);
  ASSERT_EQ(CreateSimulatorRoute(0, 0, 0, false), 1);
  int maxLeg = 0;
  for (int i = 0; i < 60; ++i) {
    // Ten seconds is the longest step that loses no distance to the cap, so 60 steps cover about
    // 6.7 km.
    StepAfter(10.0);
    NavSolution s{};
    if (GetNavSolution(s)) {
      EXPECT_EQ(s.targetKind, kSimulatorRoute);
      maxLeg = std::max<int>(maxLeg, s.legIndex);
    }
  }
  NavSolution s{};
  ASSERT_EQ(GetNavSolution(s), 1);
  EXPECT_GE(maxLeg, 1);  // 600 s at 11.176 m/s passes SIM002 (4.8 km)
  EXPECT_GE(GetTrackLog().count, 2);  // automatic track logging saw the turn
  EXPECT_GT(GetTripComputer().distance, 4000.0);
}

// Only the line status changes between the two calls, while the battery values stay the same, so
// the answer must follow the line status alone.
TEST_F(SimulatorTest, ExternalPowerIsTheDevicesOwn) {
  win::PowerStatus status;
  status.acLineStatus = win::kAcLineOffline;
  status.batteryFlag = win::kBatteryFlagHigh;
  status.batteryLifePercent = 70;
  win::OverridePowerStatus(status);
  // With the power off line, bit 0x1000 must be cleared in both words. The extra low bit in the
  // first one checks that other flags survive: 0x1001 becomes 0x0001.
  MapViewFlagWords()[0] = 0x1001;
  MapViewFlagWords()[1] = 0x1000;
  EXPECT_EQ(IsExternalPowerConnected(), 0);
  EXPECT_EQ(MapViewFlagWords()[0].load(), 0x0001);
  EXPECT_EQ(MapViewFlagWords()[1].load(), 0);
  status.acLineStatus = win::kAcLineOnline;
  win::OverridePowerStatus(status);
  EXPECT_EQ(IsExternalPowerConnected(), 1);
}

}  // namespace
}  // namespace ostrel
