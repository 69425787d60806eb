// Automatic track point selection: turns, reversals and straight paths.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/settings/settings_store.h"
#include "navigation/track/auto_track.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "tests/navigation/guidance_test_support.h"

namespace ostrel {
namespace {

using namespace nav_test;

class AutoTrackTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    ResetGuidanceWorld();
    WriteSetting(setting::TrackMode, GetParam());
  }
  void TearDown() override { ResetGuidanceWorld(); }

  // Offers fixes along a path of (north, east) metres from the origin; the
  // number of points logged.
  static int Walk(const std::vector<std::pair<double, double>>& path) {
    int counter = 0;
    for (const auto& [n, e] : path) {
      PositionFix fix = MakeFix(NorthOf(0.0, n), EastOf(0.0, 0.0, e));
      float length = 0;
      if (track_log::LogFix(fix, length, counter, 0)) {
        track_log::Append(fix, length);
        ++counter;
      }
    }
    return GetTrackLog().count;
  }
};

TEST_P(AutoTrackTest, StraightPathStoresOnlyTheFirstPoint) {
  std::vector<std::pair<double, double>> path;
  for (int i = 0; i < 200; ++i) path.push_back({i * 20.0, i * 5.0});
  EXPECT_EQ(Walk(path), 1);
}

TEST_P(AutoTrackTest, ReversalStoresTheTurningPoint) {
  std::vector<std::pair<double, double>> path;
  for (int i = 0; i <= 20; ++i) path.push_back({i * 20.0, 0.0});  // north to 400 m
  for (int i = 1; i <= 5; ++i) path.push_back({400.0 - i * 20.0, 0.0});  // back south
  ASSERT_EQ(Walk(path), 2);
  TrackPoint p{};
  GetTrackPoint(p, GetTrackLog().head);
  EXPECT_NEAR(p.latitude, NorthOf(0.0, 400.0) * kDeg, 1e-7);  // the turning point, not the fix after it
}

TEST_P(AutoTrackTest, RightAngleTurnStoresTheCorner) {
  std::vector<std::pair<double, double>> path;
  for (int i = 0; i <= 20; ++i) path.push_back({i * 20.0, 0.0});
  for (int i = 1; i <= 10; ++i) path.push_back({400.0, i * 20.0});
  ASSERT_EQ(Walk(path), 2);
  TrackPoint p{};
  GetTrackPoint(p, GetTrackLog().head);
  EXPECT_NEAR(p.latitude, NorthOf(0.0, 400.0) * kDeg, 1e-7);
  EXPECT_NEAR(p.longitude, 0.0, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(BothAutoModes, AutoTrackTest, ::testing::Values(1, 2));

TEST(AutoTrackMath, WrapMercatorX) {
  EXPECT_EQ(WrapMercatorX(1500000000), -501508679);
  EXPECT_EQ(WrapMercatorX(-1500000000), 501508679);
  EXPECT_EQ(WrapMercatorX(100), 100);
}

TEST(AutoTrackMath, SmallTurnNeedsLateralOffset) {
  nav_test::ResetGuidanceWorld();
  WriteSetting(setting::TrackMode, int32_t{1});
  // Threshold at rest on the equator: (30 m x 50)^2.
  EXPECT_FLOAT_EQ(AutoTrackThreshold(1.0f), 1500.0f * 1500.0f);
  int32_t north = 0, east = 0;
  ASSERT_EQ(SelectAutoTrackPoint(north, east, 1, 1.0f), 1);  // armed at the origin
  track_log::Append(MakeFix(0.0, 0.0), 0.0f);
  // Near the point a 12 degree turn is too small an offset: q s^2 < T/4.
  int32_t n = 1600, e = 0;
  EXPECT_EQ(SelectAutoTrackPoint(n, e, 0, 1.0f), 0);
  n = 3200;
  EXPECT_EQ(SelectAutoTrackPoint(n, e, 0, 1.0f), 0);  // takes the reference
  n = 3200 + int32_t(1600 * std::cos(12 * kDeg));
  e = int32_t(1600 * std::sin(12 * kDeg));
  EXPECT_EQ(SelectAutoTrackPoint(n, e, 0, 1.0f), 0);
  ASSERT_EQ(SelectAutoTrackPoint(north, east, 1, 1.0f), 1);  // re-armed at the origin
  // Reference direction: due north, 40 m steps (2000 units).
  n = 100000, e = 0;  // 2000 m north: beyond the threshold from the point
  EXPECT_EQ(SelectAutoTrackPoint(n, e, 0, 1.0f), 0);
  n = 102000, e = 0;
  EXPECT_EQ(SelectAutoTrackPoint(n, e, 0, 1.0f), 0);  // takes the reference
  // A 12 degree turn: sine squared 0.043, and s^2 far above T/0.043/4.
  n = 102000 + int32_t(2000 * std::cos(12 * kDeg));
  e = int32_t(2000 * std::sin(12 * kDeg));
  EXPECT_EQ(SelectAutoTrackPoint(n, e, 0, 1.0f), 1);
  EXPECT_EQ(n, 102000);  // the previous fix comes back
  nav_test::ResetGuidanceWorld();
}

}  // namespace
}  // namespace ostrel
