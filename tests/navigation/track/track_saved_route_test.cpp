// Saving the track as a route: names, routes, thinning a full ring within
// bounds, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/settings/settings_store.h"
#include "navigation/stores/route_store.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "navigation/track/track_saved_route.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/navigation/guidance_test_support.h"
#include "tests/navigation/waypoint_test_support.h"

namespace ostrel {
namespace {

using namespace nav_test;

class SavedTrackTest : public ::testing::Test {
 protected:
  // Each test starts from an emptied world with TrackMode 0; the one test that needs another mode
  // writes 6 itself.
  void SetUp() override {
    ResetGuidanceWorld();
    WriteSetting(setting::TrackMode, int32_t{0});
  }
  void TearDown() override { ResetGuidanceWorld(); }

  // n points along a zigzag (legs of `leg` points 15 m apart turning 90
  // degrees), with the stored length the path's length.
  static void LogZigzag(int n, int leg, double step = 15.0, bool storeLength = true) {
    // The step is taken before the point is logged, so the first point already lies one step north
    // of the origin. With leg 5, points 0 to 4 go north and 5 to 9 go east. The stored length of
    // point i is i * step, so point 19 holds 285; with storeLength false each point stores 0.
    double north = 0, east = 0;
    for (int i = 0; i < n; ++i) {
      if ((i / leg) % 2 == 0) north += step; else east += step;
      track_log::Append(MakeFix(NorthOf(1.0, north), EastOf(1.0, 2.0, east)), storeLength ? float(i * step) : 0.0f);
    }
  }
  // Gives the lowest route slot in use, or -1 when there is none. After several saves it still
  // finds the first route, so tests that save repeatedly reset the world or index the slot
  // directly.
  static int RouteInUse() {
    for (int r = 0; r < kRouteCount; ++r)
      if (GetRouteRecords()[r].inUse) return r;
    return -1;
  }
};

TEST_F(SavedTrackTest, TwentyPointsMakeATwentyPointRoute) {
  LogZigzag(20, 5);
  // Twenty points are under the limit of 31, so none is thinned away and the route gets one leg
  // fewer than its points, 19.
  EXPECT_EQ(track_log::BuildSavedTrack(), 20);
  const int r = RouteInUse();
  ASSERT_EQ(r, 0);
  EXPECT_EQ(GetRouteRecords()[r].legCount, 19);
  int w = -1;
  ASSERT_EQ(WaypointStore::FindByName("T01P01", w), 1);
  EXPECT_EQ(GetRouteRecords()[r].points[0].waypoint, w);
  ASSERT_EQ(WaypointStore::FindByName("T01P20", w), 1);
  EXPECT_EQ(GetRouteRecords()[r].points[19].waypoint, w);
  WaypointRecord last{};
  WaypointStore::Get(last, w);
  TrackPoint newest{};
  // The ring's head is the index of the newest point. The waypoint's latitude is narrowed to float
  // before it is compared with the logged one.
  GetTrackPoint(newest, GetTrackLog().head);
  EXPECT_FLOAT_EQ(float(last.latitude), newest.latitude);  // oldest first, newest last
  EXPECT_EQ(WaypointNameIndex::Count(), 20);
  EXPECT_TRUE(RouteChecksumsHold());
  // A second save takes the next prefix and the next route.
  EXPECT_EQ(track_log::BuildSavedTrack(), 20);
  // The T01 names and route 0 are taken by now, so the second save moves on to T02 and route 1.
  EXPECT_EQ(WaypointStore::FindByName("T02P01", w), 1);
  EXPECT_TRUE(GetRouteRecords()[1].inUse);
}

TEST_F(SavedTrackTest, RefusedWhenEveryRouteIsInUse) {
  const int a = WaypointStore::Add(MakeWaypoint("A", 0, 0));
  const int b = WaypointStore::Add(MakeWaypoint("B", 0, 1));
  // The routes share the same two waypoints, so the route slots run out while hardly any waypoint
  // slots are used.
  for (int r = 0; r < kRouteCount; ++r) ASSERT_TRUE(BuildRoute(r, {a, b}));
  LogZigzag(20, 5);
  EXPECT_EQ(track_log::BuildSavedTrack(), 0);
}

TEST_F(SavedTrackTest, RefusedForOnePoint) {
  // A route needs at least one leg, and so two points; after the refusal no route slot may be left
  // in use.
  LogZigzag(1, 5);
  EXPECT_EQ(track_log::BuildSavedTrack(), 0);
  EXPECT_EQ(RouteInUse(), -1);
}

TEST_F(SavedTrackTest, FullRingIsThinnedToAtMost31Points) {
  struct Case {
    int leg;
    bool storeLength;
  } cases[] = {{40, true}, {7, true}, {40, false}, {2, false}};
  for (const Case& c : cases) {
    // Without this reset, RouteInUse would find the route of an earlier case and the leg count
    // would be checked against the wrong save.
    ResetGuidanceWorld();
    WriteSetting(setting::TrackMode, int32_t{0});
    LogZigzag(kTrackPoints, c.leg, 15.0, c.storeLength);
    const int saved = track_log::BuildSavedTrack();
    EXPECT_GE(saved, 2) << c.leg;
    EXPECT_LE(saved, 31) << c.leg;
    const int r = RouteInUse();
    ASSERT_GE(r, 0);
    EXPECT_EQ(GetRouteRecords()[r].legCount, saved - 1);
  }
}

TEST_F(SavedTrackTest, TrackModeComesBackAndTheFixIsLogged) {
  LogZigzag(10, 5);
  FeedFix(NorthOf(1.0, 500), 2.0, 0, 0);
  WriteSetting(setting::TrackMode, int32_t{6});
  // The count is taken after the fix was fed, so the one extra point in the result comes from the
  // save itself.
  const int16_t before = GetTrackLog().count;
  EXPECT_EQ(track_log::BuildSavedTrack(), before + 1);
  EXPECT_EQ(ReadSetting(setting::TrackMode), 6);
}

TEST(SavedTrackMath, SegmentDistanceSquared) {
  // The nearest point lies inside the segment for (50, 10), giving 10 squared. For (-30, 40) and
  // (130, 40) it is an end point, giving 30 squared plus 40 squared, 2500.
  const MercatorPoint a{0, 0}, b{100, 0};
  struct Case {
    MercatorPoint p;
    double d2;
  } cases[] = {{{50, 10}, 100}, {{-30, 40}, 2500}, {{130, 40}, 2500}, {{100, 0}, 0}};
  for (const Case& c : cases) EXPECT_NEAR(SegmentDistanceSquared(c.p, a, b), c.d2, 1e-9);
  EXPECT_NEAR(SegmentDistanceSquared({3, 4}, a, a), 25, 1e-9);  // degenerate segment
}

TEST(SavedTrackMath, SimplifyKeepsTheCorners) {
  std::vector<MercatorPoint> list;
  // The corner is index 10, at (0, 1000). Its squared distance from the chord between the ends is
  // 500000, far above a tolerance of 25 but below 1e12, where just the two ends stay.
  for (int i = 0; i <= 10; ++i) list.push_back({0, i * 100.0});
  for (int i = 1; i <= 10; ++i) list.push_back({i * 100.0, 1000});
  const std::vector<int> kept = SimplifyTrackList(list, 25.0);
  EXPECT_EQ(kept, (std::vector<int>{0, 10, 20}));
  EXPECT_EQ(SimplifyTrackList(list, 1e12), (std::vector<int>{0, 20}));
}

TEST(SavedTrackMath, TurnPointsOfAnL) {
  std::vector<MercatorPoint> list;
  for (int i = 0; i <= 20; ++i) list.push_back({0, i * 1000.0});
  for (int i = 1; i <= 20; ++i) list.push_back({i * 1000.0, 20000});
  const std::vector<int> kept = SelectTurnPoints(list, 4000.0 * 4000.0, 1000.0, 0.04, 1000);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.front(), 0);
  // The geometric corner is index 20; the check accepts 20 to 22, so the chosen turn point may lie
  // slightly past it.
  EXPECT_NEAR(kept[1], 21, 1);
  EXPECT_EQ(kept.back(), 40);
  EXPECT_EQ(SelectTurnPoints(list, 1.0, 0.0, 0.04, 2).size(), 2u);
}

}  // namespace
}  // namespace ostrel
