/*
 * Pins the UTM zone picked for a position, the central meridians and the order of the latitude
 * limits; angles are tabulated in degrees and passed in radians.
 */
#include "geodesy/grids/utm_zone.h"

#include <gtest/gtest.h>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

TEST(UtmZoneTest, ZoneOfPosition) {
  // The plain rule is floor((lon + 180) / 6) + 1, so -0.5 gives 30. At 60 N 5 E it would give 31,
  // but Norway's exception gives 32; at 89 N 32.9 E Svalbard's gives 35, not 36.
  struct Case {
    double latDeg, lonDeg;
    int zone;
  } cases[] = {
      {0, 0, 31},         {0, -180, 1},       {0, 179.999, 60},   {60, 5, 32},
      {75, 15, 33},       {-10, 5, 31},       {56, 2.9, 31},      {63.9, 11.9, 32},
      {64, 5, 31},        {55.9, 5, 31},      {72, 8.9, 31},      {72, 9, 33},
      {84, 20.9, 33},     {89, 32.9, 35},     {80, 41.9, 37},     {80, 42, 38},
      {71.9, 9, 32},      {-80, -0.0001, 30}, {45, -0.5, 30},     {-60, 179.5, 60},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UtmZoneFromLatLon(c.latDeg * kDegToRad, c.lonDeg * kDegToRad), c.zone)
        << c.latDeg << " " << c.lonDeg;
  }
}

TEST(UtmZoneTest, CentralMeridians) {
  EXPECT_DOUBLE_EQ(UtmZoneCentralMeridian(31), 3 * kDegToRad);
  EXPECT_DOUBLE_EQ(UtmZoneCentralMeridian(1), -177 * kDegToRad);
  EXPECT_DOUBLE_EQ(UtmZoneCentralMeridian(60), 177 * kDegToRad);
}

TEST(UtmZoneTest, LatitudeLimitsAreTheGridBands) {
  EXPECT_EQ(kUtmSouthLimit, -80);
  EXPECT_EQ(kUtmNorthLimit, 84);
  EXPECT_LT(kUtmNorwayBandSouth, kUtmNorwayBandNorth);
  EXPECT_LT(kUtmNorwayBandNorth, kUtmSvalbardSouth);
}

}  // namespace
}  // namespace ostrel
