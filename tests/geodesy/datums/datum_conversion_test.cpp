// ConvertDatum against PROJ: the same seven parameters fed to PROJ's
// coordinate-frame Helmert between geocentric steps, for every datum row.
#include "geodesy/datums/datum_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/datums/user_datum_store.h"
#include "tests/geodesy/proj_pipeline.h"

namespace ostrel {
namespace {

using test::EllipsoidArgs;
using test::ProjPipeline;

constexpr double kMillimetre = 0.001;

std::string HelmertPipeline(const DatumRecord& d) {
  char helmert[256];
  std::snprintf(helmert, sizeof helmert,
                " +step +proj=helmert +x=%.6f +y=%.6f +z=%.6f +rx=%.9f +ry=%.9f +rz=%.9f +s=%.9f"
                " +convention=coordinate_frame +exact",
                d.dx, d.dy, d.dz, d.rx, d.ry, d.rz, d.scalePpm);
  return "+proj=pipeline +step +proj=cart +ellps=WGS84" + std::string(helmert) +
         " +step +inv +proj=cart" + EllipsoidArgs(d.semiMajorAxis, d.flattening);
}

// Horizontal distance between two positions (radians), metres.
double HorizontalGap(double lat1, double lon1, double lat2, double lon2) {
  double north = (lat1 - lat2) * kWgs84A;
  double east = std::remainder(lon1 - lon2, kTwoPi) * kWgs84A * std::cos(lat1);
  return std::hypot(north, east);
}

// forward: ours against PROJ; inverse: PROJ's forward of our inverse against
// the datum position it came from; fromHeightZero: our inverse against PROJ's
// inverse from height 0 on the datum (the two differ by the height the
// forward direction drops); roundTrip: there and back with ours.
struct Gaps {
  double forward = 0, inverse = 0, fromHeightZero = 0, roundTrip = 0;
};

Gaps CompareRow(int16_t index) {
  DatumRecord datum;
  GetDatum(datum, 1, index);
  ProjPipeline proj(HelmertPipeline(datum));
  EXPECT_TRUE(proj.valid());
  Gaps gaps;
  for (double latDeg = -80; latDeg <= 80; latDeg += 32) {
    for (double lonDeg = -175; lonDeg < 180; lonDeg += 50) {
      double lat0 = latDeg * kDegToRad, lon0 = lonDeg * kDegToRad;
      double lat = lat0, lon = lon0;
      ConvertDatum(kWgs84ToDatum, index, 1, lat, lon);
      PJ_COORD ref = proj.Forward(lon0, lat0, 0.0);
      gaps.forward = std::max(gaps.forward, HorizontalGap(lat, lon, ref.lpz.phi, ref.lpz.lam));
      double backLat = lat, backLon = lon;
      ConvertDatum(kDatumToWgs84, index, 1, backLat, backLon);
      PJ_COORD check = proj.Forward(backLon, backLat, 0.0);
      gaps.inverse = std::max(gaps.inverse, HorizontalGap(lat, lon, check.lpz.phi, check.lpz.lam));
      PJ_COORD back = proj.Inverse(lon, lat, 0.0);
      gaps.fromHeightZero =
          std::max(gaps.fromHeightZero, HorizontalGap(backLat, backLon, back.lpz.phi, back.lpz.lam));
      gaps.roundTrip = std::max(gaps.roundTrip, HorizontalGap(backLat, backLon, lat0, lon0));
    }
  }
  return gaps;
}

class DatumConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { UserDatumStore::Validate(2); }
};

TEST_F(DatumConversionTest, EveryRowMatchesProjBothWays) {
  for (int16_t index = 1; index < kDatumCount; ++index) {
    SCOPED_TRACE(index);
    Gaps gaps = CompareRow(index);
    EXPECT_LT(gaps.forward, kMillimetre);
    EXPECT_LT(gaps.inverse, kMillimetre);
    EXPECT_LT(gaps.roundTrip, kMillimetre);
    EXPECT_LT(gaps.fromHeightZero, 0.5);
  }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

class DatumConversionEdgeTest : public ::testing::Test {
 protected:
  void SetUp() override { UserDatumStore::Validate(2); }
};

TEST_F(DatumConversionEdgeTest, Wgs84AndOutOfRangeIndexLeavePositionBitForBit) {
  const double lat0 = 0.7123456789012345, lon0 = -2.123456789012345;
  for (int16_t index : {int16_t{0}, int16_t{-1}, int16_t{76}, int16_t{300}}) {
    for (int32_t direction : {kWgs84ToDatum, kDatumToWgs84}) {
      double lat = lat0, lon = lon0;
      ConvertDatum(direction, index, 1, lat, lon);
      EXPECT_EQ(lat, lat0);
      EXPECT_EQ(lon, lon0);
    }
  }
}

TEST_F(DatumConversionEdgeTest, Nad27ShiftsTheGeocentricPointByItsTranslation) {
  const DatumRecord& nad27 = DatumTableEntry(1);
  EXPECT_DOUBLE_EQ(nad27.semiMajorAxis, 6378206.4);
  EXPECT_DOUBLE_EQ(nad27.flattening, 1.0 / 294.9786982);
  EcefPoint wgs84;
  GeodeticToEcefWgs84(0.6, -1.7, 0.0f, wgs84);
  EcefPoint local = HelmertWgs84ToDatum(nad27, wgs84);
  EXPECT_DOUBLE_EQ(local.x - wgs84.x, 8.0);
  EXPECT_DOUBLE_EQ(local.y - wgs84.y, -160.0);
  EXPECT_DOUBLE_EQ(local.z - wgs84.z, -176.0);
  EcefPoint back = HelmertDatumToWgs84(nad27, local);
  EXPECT_DOUBLE_EQ(back.x, wgs84.x);
  EXPECT_DOUBLE_EQ(back.z, wgs84.z);

  double lat = 0.6, lon = -1.7, expectLat, expectLon;
  float height;
  EcefToGeodetic(6378206.4, 1.0 / 294.9786982, local, expectLat, expectLon, height);
  ConvertDatum(kWgs84ToDatum, 1, 0, lat, lon);
  EXPECT_EQ(lat, expectLat);
  EXPECT_EQ(lon, expectLon);
}

DatumRecord ShiftedDatum(const char* name, int16_t from) {
  DatumRecord d = DatumTableEntry(from);
  std::memcpy(d.name, name, kDatumNameLength);
  return d;
}

TEST_F(DatumConversionEdgeTest, UserDatumSelectorPicksEllipsoidAndParametersTogether) {
  ASSERT_EQ(UserDatumStore::Put(ShiftedDatum("MINE1", 70), 1), 1);   // TOKYO's
  ASSERT_EQ(UserDatumStore::Put(ShiftedDatum("MINE2", 60), 2), 1);   // RT90's
  struct Case {
    uint8_t selector;
    int16_t sameAs;
  } cases[] = {{1, 70}, {0, 60}, {2, 60}};
  for (const Case& c : cases) {
    for (int32_t direction : {kWgs84ToDatum, kDatumToWgs84}) {
      double lat = 0.62, lon = 0.31, lat2 = 0.62, lon2 = 0.31;
      ConvertDatum(direction, kUserDatumIndex, c.selector, lat, lon);
      ConvertDatum(direction, c.sameAs, 0, lat2, lon2);
      EXPECT_EQ(lat, lat2);
      EXPECT_EQ(lon, lon2);
    }
  }
}

// The rows whose shifts are published EPSG operations (datum to WGS 84) lie
// on the ellipsoid of that operation's source datum, so a WGS 84 position
// (height 0) lands where PROJ's operation, run backwards, puts it, to the
// millimetre across the area of use; a row on another ellipsoid is
// centimetres (Voirol 1875 on Clarke 1880 RGS) to hundreds of metres (Leigon
// on War Office) away. The way back starts at height 0 on the datum's
// ellipsoid and is made the inverse of the way there, which leaves PROJ's
// forward result some millimetres away.
TEST_F(DatumConversionEdgeTest, MendedRowsFollowThePublishedTransformations) {
  struct Case {
    int16_t index;
    const char* operation;  // EPSG code
    double lat, lon;  // degrees, inside the area of use
  } cases[] = {{73, "1237", 30.0, -100.0}, {65, "1614", 8.5, -12.0},  {65, "1614", 7.0, -11.0},
               {72, "1294", 35.0, 3.0},    {72, "1294", 36.8, 8.5},   {72, "1294", 32.0, -1.5},
               {30, "1159", 5.6, -0.2},    {30, "1159", 10.5, -2.5},  {30, "1159", 7.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.operation << " " << c.lat << " " << c.lon);
    PJ_CONTEXT* context = proj_context_create();
    PJ* op = proj_create_from_database(context, "EPSG", c.operation,
                                       PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
    ASSERT_NE(op, nullptr);
    double lat = c.lat * kDegToRad, lon = c.lon * kDegToRad;
    ConvertDatum(kWgs84ToDatum, c.index, 0, lat, lon);
    PJ_COORD local = proj_trans(op, PJ_INV, proj_coord(c.lat, c.lon, 0, 0));
    EXPECT_LT(HorizontalGap(lat, lon, local.v[0] * kDegToRad, local.v[1] * kDegToRad), 1e-3);
    lat = c.lat * kDegToRad, lon = c.lon * kDegToRad;
    ConvertDatum(kDatumToWgs84, c.index, 0, lat, lon);
    PJ_COORD wgs84 = proj_trans(op, PJ_FWD, proj_coord(c.lat, c.lon, 0, 0));
    EXPECT_LT(HorizontalGap(lat, lon, wgs84.v[0] * kDegToRad, wgs84.v[1] * kDegToRad), 5e-3);
    proj_destroy(op);
    proj_context_destroy(context);
  }
}

}  // namespace
}  // namespace ostrel
