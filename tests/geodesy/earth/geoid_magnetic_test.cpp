// GeoidHeight and MagneticVariation: the fixed rows, the interpolation and
// the grids against their public models (EGM96 through PROJ; IGRF values
// computed by the grids' generator).
#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "geodesy/earth/global_grids.h"
#include "geodesy/earth/magnetic_variation.h"
#include "frame/time/gps_clock.h"
#include "tests/geodesy/degrees.h"
#include "tests/geodesy/proj_pipeline.h"

namespace ostrel {
namespace {

constexpr int16_t kEpochWeek = 1040;  // 2000.0 counted in 52-week years

using testing::Rad;

class GeoidTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearGeoidCache(); }
  float Fresh(double latDeg, double lonDeg) {
    ClearGeoidCache();
    return GeoidHeight(Rad(latDeg), Rad(lonDeg));
  }
};

TEST_F(GeoidTest, FixedRowsAndEdges) {
  EXPECT_EQ(GeoidHeight(0.0, 0.0), 18.0f);  // first call of the run
  for (double lon : {-170.0, 0.0, 45.0, 179.0}) {
    EXPECT_EQ(Fresh(90, lon), 13.0f);
    EXPECT_EQ(Fresh(-90, lon), -30.0f);
  }
  EXPECT_FLOAT_EQ(Fresh(0, 5), 15.0f);
  EXPECT_FLOAT_EQ(Fresh(0, -1), 18.2f);  // between column 35 (20) and column 0 (18)
  EXPECT_EQ(Fresh(0, 350), 20.0f);
}

TEST_F(GeoidTest, LatitudesBeyondThePolesAreClamped) {
  EXPECT_EQ(Fresh(95, 10), 13.0f);
  EXPECT_EQ(Fresh(-120, 10), -30.0f);
  ClearGeoidCache();
  EXPECT_EQ(GeoidHeight(-1e-17, -1e-17), 18.0f);  // longitude rounds to 360
  ClearGeoidCache();
  EXPECT_EQ(GeoidHeight(NAN, 0.0), 18.0f);
}

TEST_F(GeoidTest, CacheAnswersWithinTwoHundredthsOfADegree) {
  float first = GeoidHeight(Rad(45.0), Rad(7.0));
  // 0.01 degree on: the cached value, although the grid value differs.
  EXPECT_EQ(GeoidHeight(Rad(45.01), Rad(7.01)), first);
  ClearGeoidCache();
  float exact = GeoidHeight(Rad(45.03), Rad(7.0));
  ClearGeoidCache();
  GeoidHeight(Rad(45.0), Rad(7.0));
  EXPECT_EQ(GeoidHeight(Rad(45.03), Rad(7.0)), exact);
  EXPECT_NE(exact, first);
}

// EGM96 as PROJ reads it from proj-data: z out = geoid height at z in = 0.
TEST_F(GeoidTest, GridFollowsEgm96AtNodesAndCellCentres) {
  test::ProjPipeline egm96("+proj=vgridshift +grids=egm96_15.gtx +multiplier=1");
  ASSERT_TRUE(egm96.valid());
  auto model = [&](double latDeg, double lonDeg) {
    return egm96.Forward(Rad(lonDeg), Rad(latDeg), 0.0).xyz.z;
  };
  for (int r = 0; r < kGlobalGridRows; ++r) {
    for (int c = 0; c < kGlobalGridColumns; ++c) {
      double lat = 90.0 - 10.0 * r, lon = 10.0 * c - (c >= 18 ? 360.0 : 0.0);
      EXPECT_NEAR(Fresh(lat, lon), model(lat, lon), 4.5) << lat << " " << lon;
      if (r == kGlobalGridRows - 1) continue;
      double corners = (model(lat, lon) + model(lat - 10, lon) + model(lat, lon + 10) +
                        model(lat - 10, lon + 10)) / 4.0;
      EXPECT_NEAR(Fresh(lat - 5, lon + 5), corners, 4.5) << lat - 5 << " " << lon + 5;
    }
  }
}

TEST(MagneticVariationTest, FixedRowsAtTheEpoch) {
  EXPECT_FLOAT_EQ(MagneticVariationAtWeek(Rad(90), 0.0f, kEpochWeek), -0.447f);
  EXPECT_FLOAT_EQ(MagneticVariationAtWeek(Rad(90), Rad(200), kEpochWeek), 3.044f);
  EXPECT_FLOAT_EQ(MagneticVariationAtWeek(Rad(-90), Rad(150), kEpochWeek), -3.110f);
  EXPECT_FLOAT_EQ(MagneticVariationAtWeek(0.0f, Rad(10), kEpochWeek), -0.070f);
  EXPECT_FLOAT_EQ(MagneticVariationAtWeek(0.0f, Rad(-10), kEpochWeek), -0.198f);
}

TEST(MagneticVariationTest, YearlyChangeIsAddedPerFiftyTwoWeeks) {
  // Equator, 170 E: declination 0.166 rad, change -104e-5 rad per year.
  EXPECT_NEAR(MagneticVariationAtWeek(0.0f, Rad(190), kEpochWeek + 52 * 10), 0.166 - 0.0104, 1e-6);
  EXPECT_NEAR(MagneticVariationAtWeek(Rad(90), 0.0f, kEpochWeek - 52), -0.447 - 0.01461, 1e-6);
}

TEST(MagneticVariationTest, InterpolationTakesTheShortWayRoundTheDateLine) {
  // North pole row: 3044 at 200 E, -3065 at 210 E: halfway is near +-pi.
  float halfway = MagneticVariationAtWeek(Rad(90), Rad(205), kEpochWeek);
  EXPECT_GT(std::fabs(halfway), 3.1f);
  EXPECT_EQ(MagneticVariationAtWeek(Rad(100), Rad(10), kEpochWeek),
            MagneticVariationAtWeek(Rad(90), Rad(10), kEpochWeek));
  EXPECT_TRUE(std::isfinite(MagneticVariationAtWeek(Rad(-95), Rad(-1), kEpochWeek)));
}

TEST(MagneticVariationTest, LinearInterpolateOfAngles) {
  EXPECT_NEAR(std::fabs(LinearInterpolate(3.0, -3.0, 0.5)), kPi, 1e-12);
  EXPECT_DOUBLE_EQ(LinearInterpolate(1.0, 2.0, 0.25), 1.25);
  EXPECT_NEAR(LinearInterpolate(-3.0, 3.0, 0.25), -3.0 - (kTwoPi - 6.0) * 0.25, 1e-12);
}

// The grid against the IGRF model between the nodes, at epoch 2000 and ten
// years on. The 10-degree grid cannot follow the field near the magnetic
// poles (it is 17 degrees off at 65 S 145 E); up to 50 degrees of latitude
// it stays within two degrees.
TEST(MagneticVariationTest, GridFollowsIgrfBetweenTheNodes) {
  struct Reference {
    double lat, lon, declination, change;
  } const reference[] = {
#include "tests/geodesy/magnetic_reference.inc"
  };
  double worst = 0.0, worstLater = 0.0;
  for (const Reference& r : reference) {
    if (std::fabs(r.lat) > 50) continue;
    double ours = MagneticVariationAtWeek(Rad(r.lat), Rad(r.lon), kEpochWeek);
    worst = std::max(worst, std::fabs(std::remainder(ours - r.declination, kTwoPi)));
    double later = MagneticVariationAtWeek(Rad(r.lat), Rad(r.lon), kEpochWeek + 520);
    worstLater = std::max(worstLater, std::fabs(std::remainder(later - r.declination - 10 * r.change, kTwoPi)));
  }
  EXPECT_LT(worst, Rad(2.0));
  EXPECT_LT(worstLater, Rad(2.0));
}

TEST(MagneticVariationTest, CurrentWeekComesFromTheGpsClock) {
  StoreGpsClock(100.0, kEpochWeek);
  EXPECT_FLOAT_EQ(MagneticVariation(Rad(90), 0.0f), -0.447f);
}

}  // namespace
}  // namespace ostrel
