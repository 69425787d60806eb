// Every projection against PROJ over a grid of points in its area of use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/projections/hotine_oblique_mercator.h"
#include "geodesy/projections/lambert_conformal_conic.h"
#include "geodesy/projections/polyconic.h"
#include "geodesy/projections/stereographic.h"
#include "geodesy/grids/swiss_grid_series.h"
#include "geodesy/projections/transverse_mercator.h"
#include "tests/geodesy/proj_pipeline.h"
#include "tests/geodesy/projection_check.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using test::CompareWithProj;
using test::EllipsoidArgs;
using test::GridArea;
using test::ProjectionGaps;

// Runs the projection functions and PROJ over the same areas and limits how far the two may
// differ. In the table tests a row gives the projection's parameters in degrees and a grid area.
// The test wraps the function in a lambda that takes a direction and a point, describes the same
// projection to PROJ as a string, and hands both to CompareWithProj, which returns one gap for
// forward and one for inverse. The remaining tests look at single points, such as an origin, and
// check exact values, signs or round trips.
constexpr double kMillimetre = 0.001;

// Takes the inverse flattening, so 298.257223563 is stored as about 0.00335281. Zero cannot stand
// for a sphere here because it is the divisor; a huge value such as 1e30 does that job. The fields
// not set here stay zero.
DatumRecord Ellipsoid(double a, double inverseFlattening) {
  DatumRecord d{};
  d.semiMajorAxis = a;
  d.flattening = 1.0 / inverseFlattening;
  return d;
}

// The leading space lets the results be strung together: Deg("lat_0", 49) gives "
// +lat_0=49.0000000000". Ten decimals of a degree are about 0.01 mm on the ground, so rounding in
// the text cannot use up the millimetre allowed. The scale factors go through here too.
std::string Deg(const char* key, double degrees) {
  char text[64];
  std::snprintf(text, sizeof text, " +%s=%.10f", key, degrees);
  return text;
}

// The inverse series reaches 1.1 mm at 3.5 degrees from the meridian.
constexpr double kTmInverseTolerance = 0.0015;

// rf is the inverse flattening and the angles are in degrees. The area lists south, north, west
// and east limits.
struct TmCase {
  const char* name;
  double a, rf, lat0, lon0, k0;
  GridArea area;
};

TEST(TransverseMercatorTest, MatchesProjWithinThreeAndAHalfDegreesOfTheMeridian) {
  // The UTM and Finnish rows reach exactly 3.5 degrees either side of lon0. The two rows next to
  // 180 degrees run past it, so the longitude difference from the meridian has to come out right
  // on both sides: -180.5 is 3.5 degrees west of -177.
  const TmCase cases[] = {
      {"UTM 32 north", 6378137, 298.257223563, 0, 9, 0.9996, {0, 84, 5.5, 12.5}},
      {"UTM 60 south", 6378137, 298.257223563, 0, 177, 0.9996, {-80, 0, 173.5, 180.5}},
      {"UTM 1 across 180", 6378137, 298.257223563, 0, -177, 0.9996, {-30, 30, -180.5, -173.5}},
      {"British", 6377563.396, 299.3249646, 49, -2, 0.9996012717, {49.9, 60.9, -5.5, 1.5}},
      {"Irish", 6377340.189, 299.3249646, 53.5, -8, 1.000035, {51.4, 55.5, -10.6, -5.4}},
      {"German 3", 6377397.155, 299.15281285, 0, 9, 1.0, {47, 55.2, 7.5, 10.5}},
      {"German 5", 6377397.155, 299.15281285, 0, 15, 1.0, {47, 55.2, 13.5, 16.5}},
      {"Finnish", 6378388, 297, 0, 27, 1.0, {59.5, 70.1, 23.5, 30.5}},
  };
  for (const TmCase& c : cases) {
    SCOPED_TRACE(c.name);
    DatumRecord datum = Ellipsoid(c.a, c.rf);
    // The captured row and datum live for one pass of the loop, so the lambda must not be kept
    // beyond it. Only here do the degrees become radians; the PROJ string below keeps degrees.
    auto project = [&](bool forward, ProjectedPoint& p) {
      TransverseMercator(forward, c.lat0 * kDegToRad, c.lon0 * kDegToRad, c.k0, p, datum);
    };
    std::string proj = "+proj=tmerc" + Deg("lat_0", c.lat0) + Deg("lon_0", c.lon0) +
                       Deg("k_0", c.k0) + EllipsoidArgs(c.a, 1.0 / c.rf);
    ProjectionGaps gaps = CompareWithProj(project, proj, c.area, c.a);
    EXPECT_LT(gaps.forward, kMillimetre);
    EXPECT_LT(gaps.inverse, kTmInverseTolerance);
  }
}

TEST(TransverseMercatorTest, CentralMeridianHasZeroEastingAndRoundTrips) {
  DatumRecord wgs84 = DatumTableEntry(0);
  // The fields are lat, lon, x, y. The longitude is the same literal as the central meridian, so
  // their difference is exactly zero and the easting can be compared without a tolerance. The -1
  // shows that x was really written.
  ProjectedPoint p{0.9, 0.15, -1, -1};
  TransverseMercator(1, 0.0, 0.15, 0.9996, p, wgs84);
  EXPECT_EQ(p.x, 0.0);
  // Starts from grid coordinates, so the inverse runs first and fills the latitude and longitude
  // that the forward call then reads.
  ProjectedPoint q{0, 0, 150000.0, 5000000.0};
  TransverseMercator(0, 0.0, 0.15, 0.9996, q, wgs84);
  TransverseMercator(1, 0.0, 0.15, 0.9996, q, wgs84);
  EXPECT_NEAR(q.x, 150000.0, kMillimetre);
  EXPECT_NEAR(q.y, 5000000.0, kMillimetre);
}

// With oneParallel set, lat2 is a placeholder and k0 carries the scale on lat1. The rows with two
// parallels have k0 = 1, since the parallels themselves fix the scale.
struct LccCase {
  const char* name;
  double a, rf, lat0, lon0, lat1, lat2, k0;
  bool oneParallel;
  GridArea area;
};

TEST(LambertConformalConicTest, MatchesProjOnOneAndTwoParallels) {
  const double paris = 2.337229167;
  // In the one-parallel rows the origin latitude is the parallel itself. The south cone has both
  // parallels below the equator, which makes the cone constant negative and tests the signs that
  // the northern rows leave alone.
  const LccCase cases[] = {
      {"French I", 6378249.2, 293.466021294, 49.5, paris, 49.5, 0, 0.99987734, true, {48, 51.2, -5, 8.5}},
      {"French II", 6378249.2, 293.466021294, 46.8, paris, 46.8, 0, 0.99987742, true, {45.3, 48.3, -5, 8.5}},
      {"French III", 6378249.2, 293.466021294, 44.1, paris, 44.1, 0, 0.9998775, true, {42, 45.6, -5, 8.5}},
      {"Lambert 93", 6378137, 298.257222101, 46.5, 3, 49, 44, 1.0, false, {41, 51.5, -5.5, 10}},
      {"south cone", 6378160, 298.25, -32, 135, -28, -36, 1.0, false, {-45, -10, 110, 155}},
  };
  for (const LccCase& c : cases) {
    SCOPED_TRACE(c.name);
    DatumRecord datum = Ellipsoid(c.a, c.rf);
    auto project = [&](bool forward, ProjectedPoint& p) {
      LambertConformalConic(forward, c.oneParallel, c.lat0 * kDegToRad, c.lon0 * kDegToRad,
                            c.lat1 * kDegToRad, c.lat2 * kDegToRad, c.k0, p, datum);
    };
    // PROJ gets lat_1 twice for a single parallel, as in lat_1=49.5 and lat_2=49.5, which it
    // treats as a tangent cone. The row's 0 would describe a cone cutting the equator instead.
    std::string proj = "+proj=lcc" + Deg("lat_0", c.lat0) + Deg("lon_0", c.lon0) +
                       Deg("lat_1", c.lat1) + Deg("lat_2", c.oneParallel ? c.lat1 : c.lat2) +
                       Deg("k_0", c.k0) + EllipsoidArgs(c.a, 1.0 / c.rf);
    ProjectionGaps gaps = CompareWithProj(project, proj, c.area, c.a);
    EXPECT_LT(gaps.forward, kMillimetre);
    EXPECT_LT(gaps.inverse, kMillimetre);
  }
}

// latTs matters for the polar rows: at plus or minus 90 the scale k0 applies at the pole, while 70
// or -71 makes that parallel true to scale with k0 = 1. The PROJ text is written out per row
// because the aspects need different keys.
struct StereoCase {
  const char* name;
  double lat1, lon0, latTs, k0;
  GridArea area;
  bool flip;  // north polar: ours runs the meridian lon0 towards +y
  std::string proj;
};

TEST(StereographicTest, MatchesProjOnEveryAspect) {
  const double a = 6378137, rf = 298.257223563;
  // The polar areas go right round the circle and include the pole itself, where the longitude is
  // undefined.
  const StereoCase cases[] = {
      {"oblique", 52.156, 5.387, 0, 0.9999079, {49, 55.5, 0, 11}, false,
       "+proj=stere +lat_0=52.156 +lon_0=5.387 +k_0=0.9999079"},
      {"southern oblique", -40, 175, 0, 1.0, {-47, -34, 166, 180}, false,
       "+proj=stere +lat_0=-40 +lon_0=175 +k_0=1"},
      {"equatorial", 0, 20, 0, 1.0, {-25, 25, -5, 45}, false, "+proj=stere +lat_0=0 +lon_0=20 +k_0=1"},
      {"north polar, scale at pole", 90, 0, 90, 0.994, {60, 90, -180, 180}, true,
       "+proj=stere +lat_0=90 +lon_0=0 +k_0=0.994"},
      {"south polar, scale at pole", -90, 0, -90, 0.994, {-90, -60, -180, 180}, false,
       "+proj=stere +lat_0=-90 +lon_0=0 +k_0=0.994"},
      {"north polar, true at 70", 90, -45, 70, 1.0, {55, 90, -180, 180}, true,
       "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45"},
      {"south polar, true at -71", -90, 0, -71, 1.0, {-90, -55, -180, 180}, false,
       "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=0"},
  };
  DatumRecord datum = Ellipsoid(a, rf);
  for (const StereoCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto project = [&](bool forward, ProjectedPoint& p) {
      Stereographic(forward, c.lat1 * kDegToRad, c.lon0 * kDegToRad, c.latTs * kDegToRad, c.k0, p,
                    datum);
    };
    // PROJ draws lon0 downwards from the north pole and ours draws it upwards, a half turn that
    // changes the sign of both coordinates. The flip argument tells the comparison about it; the
    // southern aspect needs none.
    ProjectionGaps gaps =
        CompareWithProj(project, c.proj + EllipsoidArgs(a, 1.0 / rf), c.area, a, c.flip);
    EXPECT_LT(gaps.forward, kMillimetre);
    EXPECT_LT(gaps.inverse, kMillimetre);
  }
}

TEST(StereographicTest, InverseOfOriginIsTheCentre) {
  DatumRecord wgs84 = DatumTableEntry(0);
  // At the centre the distance from the origin is zero, and the usual inverse formula divides by
  // it. The exact comparison asks for the centre as it was passed in, and the 9s show that both
  // angles were written.
  ProjectedPoint p{9, 9, 0.0, 0.0};
  Stereographic(0, 0.8, 0.3, 0.0, 1.0, p, wgs84);
  EXPECT_EQ(p.lat, 0.8);
  EXPECT_EQ(p.lon, 0.3);
}

TEST(StereographicTest, NorthPolarGridRunsMeridianZeroUpFromThePole) {
  DatumRecord wgs84 = DatumTableEntry(0);
  // Ten degrees from the pole is about 1.1 million metres on the grid, so the limit of 1e6 checks
  // the size as well as the direction.
  ProjectedPoint p{80 * kDegToRad, 0.0, 0, 0};
  Stereographic(1, kHalfPi, 0.0, kHalfPi, 0.994, p, wgs84);
  EXPECT_NEAR(p.x, 0.0, 1e-6);
  EXPECT_GT(p.y, 1e6);
  ProjectedPoint east{80 * kDegToRad, kHalfPi, 0, 0};
  Stereographic(1, kHalfPi, 0.0, kHalfPi, 0.994, east, wgs84);
  EXPECT_LT(east.x, -1e6);  // 90 E lies to the left when 0 E points up
}

// twoPoint decides which part of line counts. The azimuth rows fill latC, lonC and azimuth; the
// two-point row fills latC and the two points, leaving lonC and azimuth zero.
struct HotineCase {
  const char* name;
  double a, rf;
  bool twoPoint;
  ObliqueMercatorLine line;  // degrees
  double k0;
  GridArea area;
  std::string proj;
};

TEST(HotineObliqueMercatorTest, MatchesProjInBothForms) {
  // gamma equals alpha in the azimuth rows, so PROJ rectifies its grid by the azimuth of the line.
  // One row gives the azimuth as 323 degrees and another as a negative angle, so both ways of
  // writing a north-westerly line are covered.
  const HotineCase cases[] = {
      {"Malaysia, azimuth", 6377304.063, 300.8017, false, {4, 102.25, 323.0257905, 0, 0, 0, 0},
       0.99984, {1, 7, 99.5, 104.7},
       "+proj=omerc +lat_0=4 +lonc=102.25 +alpha=323.0257905 +gamma=323.0257905 +k_0=0.99984"},
      {"Alaska, azimuth", 6378206.4, 294.9786982, false, {57, -133.6666666667, -36.8698976458, 0, 0, 0, 0},
       0.9999, {54, 60, -141, -129},
       "+proj=omerc +lat_0=57 +lonc=-133.6666666667 +alpha=-36.8698976458 +gamma=-36.8698976458 "
       "+k_0=0.9999"},
      {"southern, azimuth", 6378160, 298.25, false, {-20, 47, 18.9, 0, 0, 0, 0}, 1.0,
       {-26, -12, 43, 51},
       "+proj=omerc +lat_0=-20 +lonc=47 +alpha=18.9 +gamma=18.9 +k_0=1"},
      {"two points", 6378137, 298.257223563, true, {45, 0, 0, 40, -5, 50, 10}, 0.9996,
       {38, 52, -8, 13},
       "+proj=omerc +lat_0=45 +lat_1=40 +lon_1=-5 +lat_2=50 +lon_2=10 +k_0=0.9996"},
  };
  for (const HotineCase& c : cases) {
    SCOPED_TRACE(c.name);
    DatumRecord datum = Ellipsoid(c.a, c.rf);
    ObliqueMercatorLine line{c.line.latC * kDegToRad, c.line.lonC * kDegToRad,
                             c.line.azimuth * kDegToRad, c.line.lat1 * kDegToRad,
                             c.line.lon1 * kDegToRad, c.line.lat2 * kDegToRad,
                             c.line.lon2 * kDegToRad};
    std::string proj = c.proj + " +no_uoff" + EllipsoidArgs(c.a, 1.0 / c.rf);
    // PROJ measures u of the two-point form from the centre of the line
    // (it takes no +no_uoff there); ours from the natural origin. Shift ours
    // by our coordinates of PROJ's origin.
    ProjectedPoint origin{0, 0, 0, 0};
    if (c.twoPoint) {
      // PROJ's inverse of (0, 0) is its origin in radians. Our forward call then fills origin.x
      // and origin.y with where that place falls on our grid. For the azimuth rows both stay zero
      // and the shift below does nothing.
      PJ_COORD centre = test::ProjPipeline(proj).Inverse(0.0, 0.0);
      origin = {centre.lp.phi, centre.lp.lam, 0, 0};
      HotineObliqueMercator(1, 1, line, c.k0, origin, datum);
    }
    // The shift comes off after a forward call and goes on before an inverse one, so the
    // comparison sees PROJ's axes both ways. PROJ's own origin, for example, comes out as origin.x
    // - origin.x = 0.
    auto project = [&](bool forward, ProjectedPoint& p) {
      if (!forward) p.x += origin.x, p.y += origin.y;
      HotineObliqueMercator(forward, c.twoPoint, line, c.k0, p, datum);
      if (forward) p.x -= origin.x, p.y -= origin.y;
    };
    ProjectionGaps gaps = CompareWithProj(project, proj, c.area, c.a);
    EXPECT_LT(gaps.forward, kMillimetre);
    EXPECT_LT(gaps.inverse, kMillimetre);
  }
}

TEST(HotineObliqueMercatorTest, PointWhereUIsOneGivesTheInfinityValue) {
  // A centre line due north through (0, 0) on a sphere: U = -sin(lon) on the
  // equator, so |U| = 1 at 90 degrees east; with azimuth 0, x = v.
  DatumRecord sphere = Ellipsoid(testing::kEarthRadius, 1e30);
  ObliqueMercatorLine line{0.0, 0.0, 0.0, 0, 0, 0, 0};
  // v holds the logarithm of (1 - U) / (1 + U), whose divisor is zero at U = -1. The function must
  // answer with its fixed constant, hence the exact comparison.
  ProjectedPoint p{0.0, kHalfPi, 0, 0};
  HotineObliqueMercator(1, 0, line, 1.0, p, sphere);
  EXPECT_EQ(p.x, kObliqueMercatorInfinity);
}

TEST(PolyconicTest, MatchesProjNorthAndSouthOfTheEquator) {
  struct Case {
    const char* name;
    double a, rf, lat0, lon0;
    // Brazil's area crosses the equator, where the cotangent of the latitude in the polyconic
    // formulas has no finite value. The other two rows put the origin in either hemisphere.
    GridArea area;
  } cases[] = {
      {"Brazil", 6378160, 298.25, 0, -54, {-33, 5, -62, -46}},
      {"origin at 30 N", 6378206.4, 294.9786982, 30, -96, {20, 48, -110, -82}},
      {"origin south", 6378137, 298.257223563, -25, 135, {-44, -11, 125, 145}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DatumRecord datum = Ellipsoid(c.a, c.rf);
    auto project = [&](bool forward, ProjectedPoint& p) {
      Polyconic(forward, c.lat0 * kDegToRad, c.lon0 * kDegToRad, 1.0, p, datum);
    };
    std::string proj = "+proj=poly" + Deg("lat_0", c.lat0) + Deg("lon_0", c.lon0) +
                       EllipsoidArgs(c.a, 1.0 / c.rf);
    ProjectionGaps gaps = CompareWithProj(project, proj, c.area, c.a);
    EXPECT_LT(gaps.forward, kMillimetre);
    EXPECT_LT(gaps.inverse, kMillimetre);
  }
}

TEST(PolyconicTest, SouthernPointInvertsToNegativeLatitude) {
  DatumRecord wgs84 = DatumTableEntry(0);
  ProjectedPoint p{-0.4, 0.1, 0, 0};
  Polyconic(1, 0.2, 0.0, 1.0, p, wgs84);
  // Only the grid coordinates are carried over, so the inverse has to find the southern sign from
  // a northing below an origin in the north. The tolerance of 1e-10 radians is about 0.6 mm.
  ProjectedPoint q{0, 0, p.x, p.y};
  Polyconic(0, 0.2, 0.0, 1.0, q, wgs84);
  EXPECT_NEAR(q.lat, -0.4, 1e-10);
  EXPECT_NEAR(q.lon, 0.1, 1e-10);
}

TEST(SwissGridTest, MatchesProjSwissObliqueMercatorAcrossSwitzerland) {
  const std::string proj =
      "+proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +ellps=bessel";
  // The series takes no datum; its four values are references, because either pair can be the
  // output.
  auto project = [](bool forward, ProjectedPoint& p) {
    SwissGridSeries(forward, p.lat, p.lon, p.x, p.y);
  };
  ProjectionGaps gaps = CompareWithProj(project, proj, {45.7, 47.9, 5.8, 10.6, 16}, 6377397.155);
  // Two limits tell a gross error from a small one: a gap of 1 cm fails only the millimetre
  // checks, a gap of 10 cm fails both pairs.
  EXPECT_LT(gaps.forward, 0.05);
  EXPECT_LT(gaps.inverse, 0.05);
  EXPECT_LT(gaps.forward, kMillimetre);
  EXPECT_LT(gaps.inverse, kMillimetre);
}

TEST(SwissGridTest, OriginGivesZeroOffsets) {
  // The origin constants are copied into variables because the function takes references. East and
  // north start at 1, so the zeros must have been written.
  double lat = kSwissOriginLat, lon = kSwissOriginLon, east = 1, north = 1;
  SwissGridSeries(1, lat, lon, east, north);
  EXPECT_NEAR(east, 0.0, 1e-6);
  EXPECT_NEAR(north, 0.0, 1e-6);
}

}  // namespace
}  // namespace ostrel
