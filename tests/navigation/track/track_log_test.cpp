// The track log: spacing by distance, the ring at 2000 points with its
// running length, Mercator coordinates and the incremental checksum.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/settings/settings_store.h"
#include "frame/settings/word_xor_checksum.h"
#include "navigation/track/auto_track.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "tests/navigation/guidance_test_support.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using namespace nav_test;

class TrackLogTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGuidanceWorld(); }
  void TearDown() override { ResetGuidanceWorld(); }

  static bool ChecksumHolds() {
    return uint16_t(GetTrackLog().checksum) == WordXorChecksum(&GetTrackLog(), kTrackLogCheckedHalfwords);
  }
  // Offers the fix as the pipeline does; true when it became a point.
  static bool Offer(PositionFix fix, int counter = 1) {
    float length = 0;
    if (!track_log::LogFix(fix, length, counter, 0)) return false;
    track_log::Append(fix, length);
    return true;
  }
};

TEST_F(TrackLogTest, FirstPointGoesToSlotZeroWithLengthZero) {
  WriteSetting(setting::TrackMode, int32_t{5});
  EXPECT_TRUE(Offer(MakeFix(30.0, 40.0)));
  EXPECT_EQ(GetTrackLog().head, 0);
  EXPECT_EQ(GetTrackLog().count, 1);
  EXPECT_EQ(GetTrackLog().length, 0.0f);
  TrackPoint p{};
  ASSERT_EQ(GetTrackPoint(p, 0), 1);
  EXPECT_FLOAT_EQ(p.latitude, float(30.0 * kDeg));
  EXPECT_EQ(GetTrackPoint(p, 2000), 0);
  EXPECT_EQ(GetTrackPoint(p, -1), 0);
  EXPECT_TRUE(ChecksumHolds());
}

TEST_F(TrackLogTest, SpacingByDistanceUnits) {
  struct Case {
    int32_t mode, units;
    float metres;
  } cases[] = {{1, 2, 30.0f},     {2, 2, 10.0f},      {3, 0, 18.52f}, {5, 2, 100.0f},
               {5, 1, 160.9344f}, {9, 0, 3704.0f},    {0, 2, 0.0f},   {10, 2, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(TrackPointThreshold(c.mode, c.units), c.metres) << c.mode << " " << c.units;
}

TEST_F(TrackLogTest, DistanceModeLogsOnceTheFixIsFarEnough) {
  WriteSetting(setting::TrackMode, int32_t{5});
  WriteSetting(setting::DistanceUnits, int32_t{2});  // kilometres: 100 m
  ASSERT_TRUE(Offer(MakeFix(0.0, 0.0)));
  EXPECT_FALSE(Offer(MakeFix(NorthOf(0.0, 99.0), 0.0)));
  EXPECT_TRUE(Offer(MakeFix(NorthOf(0.0, 101.0), 0.0)));
  EXPECT_NEAR(GetTrackLog().length, 101.0f, 0.5f);
  EXPECT_FALSE(Offer(MakeFix(NorthOf(0.0, 150.0), 0.0)));
  WriteSetting(setting::TrackMode, int32_t{0});
  EXPECT_FALSE(Offer(MakeFix(NorthOf(0.0, 900.0), 0.0)));
}

TEST_F(TrackLogTest, RingOverflowOverwritesTheOldestAndShortensTheLength) {
  // Each point 1 m north of the last: the oldest segment is 1 m long.
  for (int i = 0; i < kTrackPoints; ++i) track_log::Append(MakeFix(NorthOf(0.0, i), 0.0), float(i));
  ASSERT_EQ(GetTrackLog().count, 2000);
  ASSERT_EQ(GetTrackLog().head, 1999);
  WriteSetting(setting::TrackMode, int32_t{3});
  WriteSetting(setting::DistanceUnits, int32_t{2});  // 10 m spacing
  const PositionFix next = MakeFix(NorthOf(0.0, 2019.0), 0.0);
  ASSERT_TRUE(Offer(next));
  EXPECT_EQ(GetTrackLog().head, 0);
  EXPECT_EQ(GetTrackLog().count, 2000);
  // 1999 + 20 - 1 (the segment pushed out)
  EXPECT_NEAR(GetTrackLog().length, 2018.0f, 0.2f);
  TrackPoint p{};
  GetTrackPoint(p, 0);
  EXPECT_FLOAT_EQ(p.latitude, float(next.latitude));
  EXPECT_TRUE(ChecksumHolds());
}

TEST_F(TrackLogTest, ClearEmptiesAndTheNextPointStartsAtSlotZero) {
  for (int i = 0; i < 5; ++i) track_log::Append(MakeFix(i, 0.0), 1.0f);
  track_log::ClearAndRedraw();
  EXPECT_EQ(GetTrackLog().count, 0);
  EXPECT_EQ(GetTrackLog().head, kEmptyTrackHead);
  EXPECT_TRUE(ChecksumHolds());
  WriteSetting(setting::TrackMode, int32_t{3});
  ASSERT_TRUE(Offer(MakeFix(5.0, 0.0)));
  EXPECT_EQ(GetTrackLog().head, 0);
  EXPECT_EQ(GetTrackLog().length, 0.0f);
}

TEST_F(TrackLogTest, DamagedHeadReadsAsEmptyLog) {
  GetTrackLog().head = 31000;
  GetTrackLog().count = 77;
  track_log::Append(MakeFix(1.0, 1.0), 0.0f);
  EXPECT_EQ(GetTrackLog().head, 0);
  EXPECT_EQ(GetTrackLog().count, 1);
}

TEST_F(TrackLogTest, MercatorCoordinates) {
  int32_t x = 0, y = 0;
  LatLonToMercatorInt(1.56f, 0.0f, x, y);
  int32_t x89 = 0, y89 = 0;
  LatLonToMercatorInt(float(89.0 * kDeg), 0.0f, x89, y89);
  EXPECT_EQ(y, y89);
  LatLonToMercatorInt(-1.56f, 1.0f, x, y);
  EXPECT_EQ(y, -y89);
  EXPECT_EQ(x, 318550000);
  // Round trip within a Mercator unit (2 cm).
  const float lat = 0.7f, lon = -2.1f;
  LatLonToMercatorInt(lat, lon, x, y);
  double back[2];
  MercatorIntToLatLon(x, y, back);
  EXPECT_NEAR(back[0], lat, 1e-8);
  EXPECT_NEAR(back[1], lon, 1e-8);
  EXPECT_NEAR(std::log(std::tan(0.7853981633974483 + 0.35)) * kMercatorUnitsPerRadian, y, 30.0);
}

TEST_F(TrackLogTest, ClearCounterZeroesTheWord) {
  int16_t word = 12;
  EXPECT_EQ(ClearCounter(word), 0);
  EXPECT_EQ(word, 0);
}

TEST_F(TrackLogTest, PipelineLogsByDistanceWhileFixesArrive) {
  WriteSetting(setting::TrackMode, int32_t{3});
  WriteSetting(setting::DistanceUnits, int32_t{2});  // 10 m
  for (int m = 0; m <= 100; m += 2) FeedFix(NorthOf(0.0, m), 0.0, 2.0, 0.0, kTestSeconds + m);
  // The first fix only sets the pipeline going; 2 m steps give a point every 10 m.
  EXPECT_GE(GetTrackLog().count, 9);
  EXPECT_LE(GetTrackLog().count, 11);
  TrackPoint oldest{}, newest{};
  GetTrackPoint(oldest, 0);
  GetTrackPoint(newest, GetTrackLog().head);
  // On a straight path the running length is the distance from the first point to the newest.
  EXPECT_NEAR(GetTrackLog().length, (newest.latitude - oldest.latitude) * testing::kEarthRadius, 0.5);
  EXPECT_GE(GetTrackLog().length, 10.0f * (GetTrackLog().count - 1) - 0.01f);
  EXPECT_TRUE(ChecksumHolds());
}

// What the pipeline made of a walk: track points, track length, total odometer.
struct Walked {
  int points;
  float length;
  double odometer;
};

// Walks 300 m east and then 300 m north at 12 m/s through the pipeline,
// starting at latitude 10 and the longitude given (wrapped into -180..180).
Walked WalkEastThenNorth(double startLon) {
  constexpr double kSpeed = 12.0, kLat = 10.0;
  double seconds = kTestSeconds;
  auto wrap = [](double lon) { return lon > 180.0 ? lon - 360.0 : lon; };
  for (int i = 0; i <= 25; ++i) FeedFix(kLat, wrap(EastOf(kLat, startLon, i * kSpeed)), 0.0, kSpeed, seconds++);
  const double corner = wrap(EastOf(kLat, startLon, 25 * kSpeed));
  for (int i = 1; i <= 25; ++i) FeedFix(NorthOf(kLat, i * kSpeed), corner, kSpeed, 0.0, seconds++);
  return {GetTrackLog().count, GetTrackLog().length, GetCurrentFixBlock().totalOdometer};
}

// Fixes on both sides of the 180th meridian make the same track as the
// same walk a degree west of it: points by distance and by turns, the
// track's length and the odometers.
TEST_F(TrackLogTest, AWalkAcrossTheAntimeridianIsTrackedAsAnywhereElse) {
  const int32_t modes[] = {1, 2, 3};
  for (int32_t mode : modes) {
    SCOPED_TRACE(mode);
    auto walk = [mode](double startLon) {
      ResetGuidanceWorld();
      WriteSetting(setting::TrackMode, mode);
      WriteSetting(setting::DistanceUnits, int32_t{2});  // mode 3: a point every 10 m
      return WalkEastThenNorth(startLon);
    };
    const Walked elsewhere = walk(179.0);
    const Walked across = walk(179.9990);  // the meridian about 120 m east of the start
    // By distance the track follows the whole walk; chosen by turns it ends
    // at the corner, the turning point, 300 m from the start.
    ASSERT_GT(elsewhere.points, 1);
    EXPECT_NEAR(elsewhere.length, mode == 3 ? 595.0f : 300.0f, 15.0f);
    EXPECT_NEAR(across.points, elsewhere.points, 1);
    EXPECT_NEAR(across.length, elsewhere.length, 15.0f);
    EXPECT_NEAR(across.odometer, elsewhere.odometer, 1e-6);
    // 600 m walked; the smoothed speed takes the corner short.
    EXPECT_GT(across.odometer, 570.0);
    EXPECT_LE(across.odometer, 600.0);
  }
}

}  // namespace
}  // namespace ostrel
