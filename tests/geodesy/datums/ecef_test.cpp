// Geodetic and ECEF conversions against GeographicLib's Geocentric.
#include "geodesy/datums/ecef.h"

#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/datums/user_datum_store.h"

namespace ostrel {
namespace {

TEST(EcefTest, Wgs84MatchesGeographicLibBothWays) {
  const GeographicLib::Geocentric& reference = GeographicLib::Geocentric::WGS84();
  for (double latDeg = -89.5; latDeg <= 90; latDeg += 14.9) {
    for (double lonDeg = -180; lonDeg < 180; lonDeg += 37) {
      for (float height : {-400.0f, 0.0f, 2500.0f, 9000.0f}) {
        EcefPoint ours;
        GeodeticToEcefWgs84(latDeg * kDegToRad, lonDeg * kDegToRad, height, ours);
        double x, y, z;
        reference.Forward(latDeg, lonDeg, height, x, y, z);
        EXPECT_NEAR(ours.x, x, 1e-6);
        EXPECT_NEAR(ours.y, y, 1e-6);
        EXPECT_NEAR(ours.z, z, 1e-6);
        double lat, lon;
        float h;
        EcefToGeodeticWgs84({x, y, z}, lat, lon, h);
        EXPECT_NEAR(lat * kRadToDeg, latDeg, 1e-9);  // 0.1 mm
        EXPECT_NEAR(std::remainder(lon * kRadToDeg - lonDeg, 360.0), 0.0, 1e-9);
        EXPECT_NEAR(h, height, 2e-3);
      }
    }
  }
}

TEST(EcefTest, DatumEllipsoidMatchesGeographicLib) {
  UserDatumStore::Validate(2);
  for (int16_t index : {int16_t{1}, int16_t{29}, int16_t{39}, int16_t{54}}) {
    DatumRecord d = DatumTableEntry(index);
    GeographicLib::Geocentric reference(d.semiMajorAxis, d.flattening);
    EcefPoint ours;
    GeodeticToEcefOnDatum(0.8, -1.2, 350.0f, ours, index, 0);
    double x, y, z;
    reference.Forward(0.8 * kRadToDeg, -1.2 * kRadToDeg, 350.0, x, y, z);
    EXPECT_NEAR(ours.x, x, 1e-6);
    EXPECT_NEAR(ours.z, z, 1e-6);
    double lat, lon;
    float h;
    EcefToGeodeticOnDatum(ours, lat, lon, h, index, 0);
    EXPECT_NEAR(lat, 0.8, 1e-11);
    EXPECT_NEAR(lon, -1.2, 1e-12);
    EXPECT_NEAR(h, 350.0f, 2e-3);
  }
}

TEST(EcefTest, PoleGivesTheHeightAboveThePole) {
  EcefPoint pole;
  GeodeticToEcefWgs84(kHalfPi, 0.0, 120.0f, pole);
  double lat, lon;
  float h;
  EcefToGeodeticWgs84({0.0, 0.0, pole.z}, lat, lon, h);
  EXPECT_DOUBLE_EQ(lat, kHalfPi);
  EXPECT_NEAR(h, 120.0f, 1e-3);
}

// Points deep inside the earth where a side pair of the inverse's atan2 is
// 0, 0: the centre, and the point on the equator plane a e² from the axis
// (the latitude's two sides both vanish there). The result stays finite,
// with the angles atan2 gives for 0, 0 and the distance to the surface.
TEST(EcefTest, DegenerateInnerPointsGiveFiniteResults) {
  struct Case {
    EcefPoint ecef;
    double lat;
    double height;
  } cases[] = {{{0.0, 0.0, 0.0}, kPi, -kWgs84A},
               {{kWgs84AE2, 0.0, 0.0}, 0.0, kWgs84AE2 - kWgs84A}};
  for (const Case& c : cases) {
    double lat = -1, lon = -1;
    float h = 0;
    EcefToGeodeticWgs84(c.ecef, lat, lon, h);
    EXPECT_EQ(lat, c.lat);
    EXPECT_EQ(lon, 0.0);
    EXPECT_NEAR(h, c.height, 1.0);
  }
}

}  // namespace
}  // namespace ostrel
