// Backtrack: point selection along the track, leg ends as temporary
// waypoints, arrival, and the track mode it turns off and gives back.
#include <gtest/gtest.h>

#include <string>

#include "frame/settings/settings_store.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/guidance/nav_update.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/navigation/guidance_test_support.h"
#include "tests/navigation/waypoint_test_support.h"

namespace ostrel {
namespace {

using namespace nav_test;
// Degrees, the latitude and longitude of the oldest logged point. Stored waypoints hold radians,
// hence the factor kDeg in the comparisons.
constexpr double kLat = 10.0;
constexpr double kLon = 20.0;

// No fix is fed here, unlike in the Goto tests: Backtrack starts from the track log alone. Tests
// that also need a current position feed one themselves.
class BacktrackTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGuidanceWorld(); }
  void TearDown() override { ResetGuidanceWorld(); }

  // n points `spacing` metres apart going north, oldest first.
  static void LogStraightTrack(int n, double spacing) {
    // The second argument is the distance run so far. With 11 points at 10 m, the oldest lies at 0
    // m and the newest, where the way back begins, at 100 m north.
    for (int i = 0; i < n; ++i) track_log::Append(MakeFix(NorthOf(kLat, i * spacing), kLon), float(i * spacing));
  }
  // One waypoint slot serves as the end of whichever leg was read last, so its name tells which
  // leg is currently stored.
  static std::string EndName() { return StoredName(kBacktrackEndWaypoint); }
};

// A single point gives no leg to follow, so the start must be refused and leave no leg index
// behind.
TEST_F(BacktrackTest, OnePointIsRefused) {
  LogStraightTrack(1, 10.0);
  EXPECT_EQ(StartBacktrack(1), 0);
  int i = 0;
  EXPECT_EQ(GetBacktrackLegIndex(i), 0);
}

// From the head at 100 m the selected points are 80, 60, 40, 20 and 0 m, which makes five legs.
// Names count down toward the oldest point, so leg 0 ends at BP0005 and leg 4 at BP0001.
TEST_F(BacktrackTest, TenMetreTrackSelectsEverySecondPointAndNamesTheLegs) {
  LogStraightTrack(11, 10.0);  // 100 m: 5 points 20 m apart after the head
  // Any nonzero mode will do. Starting must switch the track mode to 0 and keep the 5 in
  // SavedTrackMode for ClearBacktrack to give back.
  WriteSetting(setting::TrackMode, int32_t{5});
  ASSERT_EQ(StartBacktrack(1), 1);
  EXPECT_EQ(ReadSetting(setting::TrackMode), 0);
  EXPECT_EQ(ReadSetting(setting::SavedTrackMode), 5);
  LegRecord leg{};
  RoutePointRef from{}, to{};
  int16_t count = 0;
  ASSERT_EQ(GetBacktrackLeg(0, leg, from, to, count), 1);
  EXPECT_EQ(count, 5);
  // The explicit length of 8 keeps the two zero bytes behind the text, which a plain literal would
  // lose in the comparison.
  EXPECT_EQ(EndName(), std::string("BP0005\0\0", 8));
  EXPECT_EQ(StoredName(kBacktrackStartWaypoint), "BACK-SRC");
  EXPECT_NEAR(leg.length, 20.0f, 0.05f);
  EXPECT_NEAR(leg.bearing, float(testing::kPi), 1e-4f);  // heading back south
  WaypointRecord end{};
  WaypointStore::Get(end, kBacktrackEndWaypoint);
  // The tolerance of 1e-6 radians is about 6 m, wide enough for float rounding but well below the
  // 20 m between selected points.
  EXPECT_NEAR(end.latitude, float(NorthOf(kLat, 80) * kDeg), 1e-6);
  EXPECT_EQ(GetRouteMembership(kBacktrackEndWaypoint), kBacktrackMembership);
  // Reading a leg rewrites the shared end waypoint, so after this call it holds the end of the
  // last leg and no longer that of leg 0.
  ASSERT_EQ(GetBacktrackLeg(4, leg, from, to, count), 1);
  EXPECT_EQ(EndName(), std::string("BP0001\0\0", 8));
  // With five legs the valid indices are 0 to 4, and 5 must be refused.
  EXPECT_EQ(GetBacktrackLeg(5, leg, from, to, count), 0);
  EXPECT_EQ(GetDestinationWaypoint(), kBacktrackEndWaypoint);
}

// The receiver moves south in 5 m steps at 2 m/s, with one navigation update per fix. Each update
// may advance the leg, so a complete walk must finish on leg 4.
TEST_F(BacktrackTest, WalkingBackAdvancesLegsAndArrives) {
  LogStraightTrack(11, 10.0);
  ASSERT_EQ(StartBacktrack(1), 1);
  // The walk goes on to 15 m beyond the oldest point, because the end of the last leg has to be
  // passed before arrival is reported.
  for (int m = 100; m >= -15; m -= 5) {
    FeedFix(NorthOf(kLat, m), kLon, -2.0, 0.0);
    UpdateNavigationOnFix();
  }
  NavSolution s{};
  ASSERT_EQ(GetNavSolution(s), 1);
  EXPECT_EQ(s.targetKind, kNavTargetBacktrack);
  EXPECT_EQ(s.legIndex, 4);
  EXPECT_EQ(s.arrived, 1);
  LegRecord leg{};
  RoutePointRef from{}, to{};
  int16_t count = 0;
  // Called for its side effect: reading the last leg after arrival stores the end waypoint under
  // the name ARRIVED.
  GetBacktrackLeg(4, leg, from, to, count);
  EXPECT_EQ(EndName(), std::string("ARRIVED\0", 8));  // stored names drop trailing blanks
}

// Backtrack runs with track mode 0. If the mode is still 0 at the end, the saved one comes back,
// here 4. If the user has set another meanwhile, here 7, that choice wins.
TEST_F(BacktrackTest, ClearGivesBackTheTrackModeUnlessTheUserChoseAnother) {
  LogStraightTrack(11, 10.0);
  WriteSetting(setting::TrackMode, int32_t{4});
  ASSERT_EQ(StartBacktrack(1), 1);
  ClearBacktrack();
  EXPECT_EQ(ReadSetting(setting::TrackMode), 4);
  ASSERT_EQ(StartBacktrack(1), 1);
  WriteSetting(setting::TrackMode, int32_t{7});
  ClearBacktrack();
  EXPECT_EQ(ReadSetting(setting::TrackMode), 7);
  EXPECT_EQ(GetRouteMembership(kBacktrackEndWaypoint), 0u);
  WaypointRecord kept{};
  // Clearing takes away the Backtrack membership but does not delete the waypoint record.
  EXPECT_EQ(WaypointStore::Get(kept, kBacktrackEndWaypoint), 1);  // the point stays stored
}

// A saved mode of 3 left from earlier must not be applied when no Backtrack runs. Otherwise
// starting a Goto would switch on tracking the user had turned off.
TEST_F(BacktrackTest, ClearWithoutBacktrackKeepsTrackingOff) {
  WriteSetting(setting::TrackMode, int32_t{0});
  WriteSetting(setting::SavedTrackMode, int32_t{3});
  ClearBacktrack();  // as every Goto start does
  EXPECT_EQ(ReadSetting(setting::TrackMode), 0);
}

TEST_F(BacktrackTest, StartingAGotoEndsBacktrack) {
  LogStraightTrack(11, 10.0);
  ASSERT_EQ(StartBacktrack(1), 1);
  // StartGoto refuses to work without a current fix, and this fixture supplies none.
  FeedFix(kLat, kLon, 0, 0);
  const int w = WaypointStore::Add(MakeWaypoint("G", kLat + 1, kLon));
  ASSERT_EQ(StartGoto(w), 1);
  int i = 0;
  EXPECT_EQ(GetBacktrackLegIndex(i), 0);
}

// The five points span only 4 m, too close together to select a leg end. The failed start must
// leave the track mode at 3, or logging would stop with no Backtrack running to restore it.
TEST_F(BacktrackTest, PointsAllTogetherStartNothingAndKeepLogging) {
  LogStraightTrack(5, 1.0);
  WriteSetting(setting::TrackMode, int32_t{3});
  EXPECT_EQ(StartBacktrack(1), 0);
  EXPECT_EQ(ReadSetting(setting::TrackMode), 3);
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// Reading the legs ahead for a drawing stores no leg ends and never takes
// a later leg's end for the arrival.
TEST_F(BacktrackTest, PeekingAtLegsAheadChangesNothing) {
  LogStraightTrack(11, 10.0);
  ASSERT_EQ(StartBacktrack(1), 1);
  // This planted solution says the current leg's end is passed. Together with a read of the last
  // leg that could be taken for the arrival, so it makes any side effect of peeking visible.
  NavSolution passed{};
  passed.legEndPassed = 1;
  SetNavSolution(passed);
  LegRecord peeked{};
  double lat = 0, lon = 0;
  int16_t count = 0;
  // The coordinates returned are those of the leg's start in radians. Leg 4 runs from 20 m north
  // down to the oldest point.
  ASSERT_EQ(PeekBacktrackLeg(4, peeked, lat, lon, count), 1);
  EXPECT_EQ(count, 5);
  EXPECT_NEAR(lat, NorthOf(kLat, 20) * kDeg, 1e-9) << "the last leg starts 20 m north";
  EXPECT_EQ(EndName(), std::string("BP0005\0\0", 8)) << "waypoint 1005 is still the first leg's end";
  EXPECT_EQ(PeekBacktrackLeg(5, peeked, lat, lon, count), 0);

  LegRecord leg{};
  RoutePointRef from{}, to{};
  ASSERT_EQ(GetBacktrackLeg(0, leg, from, to, count), 1);
  EXPECT_EQ(EndName(), std::string("BP0005\0\0", 8)) << "no arrival from a peek";
  ASSERT_EQ(GetBacktrackLeg(4, leg, from, to, count), 1);
  // Exact equality is intended: a peek and a real read of the same leg must agree to the last bit,
  // so the drawing matches the guidance.
  EXPECT_EQ(leg.length, peeked.length);
  EXPECT_EQ(leg.bearing, peeked.bearing);
  ClearBacktrack();
  EXPECT_EQ(PeekBacktrackLeg(0, peeked, lat, lon, count), 0);
}

}  // namespace
}  // namespace ostrel
