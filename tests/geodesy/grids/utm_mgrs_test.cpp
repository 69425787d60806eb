// UTM and MGRS text against GeographicLib's GeoConvert, the letterings of the
// older datums by hand fixtures, the round trip of every written text through
// its parser, and the parsers' refusals.
#include "geodesy/grids/utm_mgrs.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/geodesy/geo_convert.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/utm_grid_point.h"
#include "geodesy/grids/utm_zone.h"
#include "geodesy/projections/transverse_mercator.h"

namespace ostrel::utm_mgrs_test {
namespace {

using test::LatLonDegrees;

constexpr int16_t kNad27 = 1;   // lettering mask 6
constexpr int16_t kGunsr = 34;  // lettering mask 4

DatumRecord Datum(int16_t index) {
  DatumRecord datum{};
  GetDatum(datum, 1, index);
  return datum;
}

GridSettings Mgrs(int precision, int style = 0) {
  GridSettings settings;
  settings.mgrsPrecision = precision;
  settings.mgrsStyle = style;
  return settings;
}

struct Lines {
  char line1[kGridLineBytes];
  char line2[kGridLineBytes];
};

// Random points of the UTM latitudes, with extra points in the Norway and
// Svalbard zone exceptions.
std::vector<LatLonDegrees> RandomPoints(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<LatLonDegrees> points;
  for (int i = 0; i < count; ++i)
    points.push_back({-80.0 + 164.0 * unit(random), -180.0 + 360.0 * unit(random)});
  for (int i = 0; i < count / 8; ++i) {
    points.push_back({56.0 + 8.0 * unit(random), 12.0 * unit(random)});
    points.push_back({72.0 + 12.0 * unit(random), 42.0 * unit(random)});
  }
  return points;
}

// Points a hair on both sides of zone, band and hemisphere edges and at the
// latitude limits: where a cell of a written text straddles an edge.
std::vector<LatLonDegrees> EdgePoints() {
  std::vector<LatLonDegrees> points;
  const double hair[] = {-3e-7, -1e-9, 1e-9, 3e-7};
  for (double h : hair) {
    for (int lon = -180; lon < 180; lon += 42) points.push_back({47.3, lon + h});
    for (int lat = -80; lat <= 80; lat += 8) points.push_back({lat + h, 23.7});
    points.push_back({60.2, 3.0 + h});       // Norway: zone 31 / 32
    points.push_back({75.1, 9.0 + h});       // Svalbard: zone 31 / 33
    points.push_back({h, -177.0});           // equator, false northing
    points.push_back({84.5 - 1e-6 + h, 20.0});
    points.push_back({-80.5 + 1e-6 + h, -60.0});
  }
  return points;
}

int64_t Power10(int n) {
  int64_t v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

// True when a reference value in millimetres lies within 3 mm of a digit
// boundary of the unit: the two projections may then fall on either side.
bool NearBoundary(int64_t millimetres, int64_t unit) {
  const int64_t r = millimetres % unit;
  return r < 3 || r > unit - 3;
}

TEST(UtmTest, AgreesWithGeoConvert) {
  const std::vector<LatLonDegrees> points = RandomPoints(3000, 11);
  const std::vector<std::string> reference = test::RunGeoConvert("-u -p 3", points);
  ASSERT_EQ(reference.size(), points.size()) << "GeoConvert (geographiclib-tools) did not run";
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  double largestGap = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    int zone = 0;
    char hemisphere = 0;
    double easting = 0.0;
    double northing = 0.0;
    ASSERT_EQ(std::sscanf(reference[i].c_str(), "%d%c %lf %lf", &zone, &hemisphere, &easting,
                          &northing),
              4)
        << reference[i];
    const double lat = points[i].lat * kDegToRad;
    const double lon = points[i].lon * kDegToRad;
    Lines text;
    ASSERT_EQ(FormatUtm(lat, lon, text.line1, text.line2, wgs84, GridSettings{}), 1);
    char expected1[kGridLineBytes];
    char expected2[kGridLineBytes];
    std::snprintf(expected1, sizeof expected1, "%02d %06lldE", zone, std::llround(easting));
    std::snprintf(expected2, sizeof expected2, "%07lldN", std::llround(northing));
    UtmGridPoint point;
    ASSERT_TRUE(ProjectUtm(lat, lon, wgs84, point));
    EXPECT_EQ(point.zone, zone) << reference[i];
    largestGap = std::fmax(largestGap, std::fabs(point.easting - easting));
    largestGap = std::fmax(largestGap, std::fabs(point.northing - northing));
    const auto halfMetre = [](double v) { return std::fabs(v - std::floor(v) - 0.5) < 0.003; };
    if (!halfMetre(easting)) {
      EXPECT_STREQ(text.line1, expected1) << reference[i];
    }
    if (!halfMetre(northing)) {
      EXPECT_STREQ(text.line2, expected2) << reference[i];
    }
  }
  EXPECT_LT(largestGap, 0.002);
}

// GeoConvert writes the MGRS reference to the millimetre ("-p 3"); every
// precision of ours is that reference truncated.
TEST(MgrsTest, AgreesWithGeoConvertAtEveryPrecision) {
  const std::vector<LatLonDegrees> points = RandomPoints(3000, 23);
  const std::vector<std::string> reference = test::RunGeoConvert("-m -p 3", points);
  ASSERT_EQ(reference.size(), points.size()) << "GeoConvert (geographiclib-tools) did not run";
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  int checked = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    ASSERT_EQ(reference[i].size(), 21u) << reference[i];
    const int64_t east = std::stoll(reference[i].substr(5, 8));
    const int64_t north = std::stoll(reference[i].substr(13, 8));
    for (int p = 0; p <= kMgrsMaxPrecision; ++p) {
      const int64_t unit = Power10(3 + p);
      if (NearBoundary(east, unit) || NearBoundary(north, unit)) continue;
      Lines text;
      ASSERT_EQ(FormatMgrs(points[i].lat * kDegToRad, points[i].lon * kDegToRad, text.line1,
                           text.line2, wgs84, Mgrs(p)),
                1);
      char expected2[kGridLineBytes];
      std::snprintf(expected2, sizeof expected2, "%0*lld %0*lld", 5 - p,
                    static_cast<long long>(east / unit), 5 - p,
                    static_cast<long long>(north / unit));
      EXPECT_EQ(std::string(text.line1), reference[i].substr(0, 5)) << reference[i];
      EXPECT_STREQ(text.line2, expected2) << reference[i] << " p " << p;
      ++checked;
    }
  }
  EXPECT_GT(checked, static_cast<int>(points.size()) * 4);
}

// Positions exactly on zone and band edges: every 6 degree meridian, the
// Norway and Svalbard meridians and parallels, and the band parallels. An
// edge belongs to the zone east of it and the band north of it, as in
// GeoConvert, although the degrees come back from radians a hair short
// (30 E as 29.999999999999996).
TEST(UtmTest, ExactZoneAndBandEdgesAgreeWithGeoConvert) {
  std::vector<LatLonDegrees> points;
  for (int lon = -180; lon < 180; lon += 6)
    for (double lat : {-79.5, -45.0, -8.0, 0.0, 8.0, 37.2, 59.0, 75.0}) points.push_back({lat, double(lon)});
  for (double lat : {56.0, 60.0, 63.9}) {
    for (int lon : {3, 6, 9, 12}) points.push_back({lat, double(lon)});
  }
  for (double lat : {72.0, 78.0, 83.9}) {
    for (int lon : {9, 21, 33, 42}) points.push_back({lat, double(lon)});
  }
  for (int lat = -80; lat < 84; lat += 8) {
    for (double lon : {-177.5, 4.5, 10.5, 30.0, 120.0}) points.push_back({double(lat), lon});
  }
  for (int lat : {56, 64, 72}) {
    for (double lon : {2.5, 3.0, 5.0, 9.0, 11.5, 12.0, 20.5, 33.0, 41.5}) points.push_back({double(lat), lon});
  }
  const std::vector<std::string> utm = test::RunGeoConvert("-u -p 3", points);
  const std::vector<std::string> mgrs = test::RunGeoConvert("-m -p 3", points);
  ASSERT_EQ(utm.size(), points.size()) << "GeoConvert (geographiclib-tools) did not run";
  ASSERT_EQ(mgrs.size(), points.size());
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << points[i].lat << " " << points[i].lon << ": " << utm[i] << " / " << mgrs[i]);
    const double lat = points[i].lat * kDegToRad;
    const double lon = points[i].lon * kDegToRad;
    int zone = 0;
    ASSERT_EQ(std::sscanf(utm[i].c_str(), "%d", &zone), 1);
    EXPECT_EQ(UtmZoneFromLatLon(lat, lon), zone);
    Lines text;
    ASSERT_EQ(FormatUtm(lat, lon, text.line1, text.line2, wgs84, GridSettings{}), 1);
    EXPECT_EQ(std::atoi(text.line1), zone);
    ASSERT_EQ(FormatMgrs(lat, lon, text.line1, text.line2, wgs84, Mgrs(0)), 1);
    EXPECT_EQ(std::string(text.line1), mgrs[i].substr(0, 5));
  }
}

TEST(UtmTest, LatitudeLimitsAndZones) {
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  struct Case {
    double lat, lon;
    int result;
    const char* line1;
    const char* line2;
  } cases[] = {
      // Zone 33 forced beyond 84 N and zone 21 beyond 80 S, as GeoConvert
      // writes them (-z 33n / -z 21s).
      {84.5, 20.0, 1, "33 553437E", "9386235N"},
      {84.6, 20.0, 0, "", ""},
      {-80.5, -59.9, 1, "21 446587E", "1061272N"},
      {-80.6, -60.0, 0, "", ""},
      {60.0, 5.0, 1, "32 276980E", "6658157N"},  // Norway: zone 32
      {-8.0, 10.0, 1, "32 610205E", "9115568N"},
      {90.0, 0.0, 0, "", ""},
      {-90.0, 0.0, 0, "", ""},
  };
  for (const Case& c : cases) {
    Lines text = {"old", "old"};
    EXPECT_EQ(FormatUtm(c.lat * kDegToRad, c.lon * kDegToRad, text.line1, text.line2, wgs84,
                        GridSettings{}),
              c.result)
        << c.lat;
    EXPECT_STREQ(text.line1, c.result ? c.line1 : "old") << c.lat;
    EXPECT_STREQ(text.line2, c.result ? c.line2 : "old") << c.lat;
  }
}

TEST(UtmTest, UnusableInputWritesNothing) {
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  const double nan = std::nan("");
  const double inf = INFINITY;
  const double cases[][2] = {{nan, 0.1}, {0.1, nan}, {inf, 0.1}, {0.1, inf}, {0.1, -inf}};
  for (const auto& c : cases) {
    Lines text = {"old", "old"};
    EXPECT_EQ(FormatUtm(c[0], c[1], text.line1, text.line2, wgs84, GridSettings{}), 0);
    EXPECT_EQ(FormatMgrs(c[0], c[1], text.line1, text.line2, wgs84, Mgrs(0)), 0);
    EXPECT_STREQ(text.line1, "old");
  }
  // A longitude several turns out is the same place.
  Lines once;
  Lines turned;
  ASSERT_EQ(FormatUtm(0.5, 0.2, once.line1, once.line2, wgs84, GridSettings{}), 1);
  ASSERT_EQ(FormatUtm(0.5, 0.2 + 3 * kTwoPi, turned.line1, turned.line2, wgs84, GridSettings{}), 1);
  EXPECT_STREQ(once.line1, turned.line1);
  EXPECT_STREQ(once.line2, turned.line2);
}

TEST(UtmTest, SouthOfTheEquatorNeverReadsAsTenThousandKilometres) {
  Lines text;
  ASSERT_EQ(FormatUtm(-1e-9, 0.05, text.line1, text.line2, Datum(kWgs84DatumIndex),
                      GridSettings{}),
            1);
  EXPECT_STREQ(text.line2, "9999999N");
}

TEST(MgrsTest, BandsColumnsAndLimits) {
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  struct Case {
    double lat, lon;
    int precision;
    int result;
    const char* line1;
    const char* line2;
  } cases[] = {
      {-8.0, 10.0, 0, 1, "32MPS", "10204 15568"},        // exact southern edge: band M
      {-8.00001, 10.0, 0, 1, "32LPS", "10204 15567"},    // just south of it: L
      {84.0, 20.0, 0, 1, "33XWP", "58278 30624"},        // band X reaches 84 N
      // North of the equator bands and zone rules start at the same parallel:
      // just south of 72 N zone 34 is in band W, from 72 N on zone 35 in X.
      {71.9999997, 23.7, 0, 1, "34WEE", "93096 91019"},
      {72.0, 23.7, 0, 1, "35XLV", "86232 92049"},
      {7.9999999, 10.0, 0, 1, "32NPP", "10204 84431"},
      {84.4, 20.0, 0, 1, "33XWP", "54405 75113"},        // no polar grid up to 84.5 N
      {84.6, 20.0, 0, 0, "", ""},
      {-80.4, -60.0, 0, 1, "21CVL", "44170 72326"},      // band C
      {-80.6, -60.0, 0, 0, "", ""},
      {60.0, 5.0, 0, 1, "32VKM", "76979 58157"},         // Norway zone, column set 2
      {60.0, 5.0, 4, 1, "32VKM", "7 5"},                 // 10 km: one digit each
      {60.0, 5.0, 2, 1, "32VKM", "769 581"},
      {21.3, -157.8, 1, 1, "04QFJ", "2447 5582"},
      {-33.9, 18.4, 3, 1, "34HBH", "59 45"},
  };
  for (const Case& c : cases) {
    Lines text = {"old", "old"};
    EXPECT_EQ(FormatMgrs(c.lat * kDegToRad, c.lon * kDegToRad, text.line1, text.line2, wgs84,
                         Mgrs(c.precision)),
              c.result)
        << c.lat;
    EXPECT_STREQ(text.line1, c.result ? c.line1 : "old") << c.lat;
    EXPECT_STREQ(text.line2, c.result ? c.line2 : "old") << c.lat;
  }
}

// Digits are truncated: the reference names the cell that holds the point,
// and a point just short of a square's east or north edge stays in it.
TEST(MgrsTest, DigitsAreTruncatedNotRounded) {
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  UtmGridPoint point;
  ASSERT_TRUE(ProjectUtm(0.9, 0.1, wgs84, point));
  // A point 0.9 m short of a 100 km line in both directions.
  const double easting = std::floor(point.easting / 100000.0) * 100000.0 + 99999.1;
  const double northing = std::floor(point.northing / 100000.0) * 100000.0 + 99999.1;
  double lat = 0.0;
  double lon = 0.0;
  ASSERT_TRUE(UtmPointToLatLon(point.zone, easting, northing, wgs84, lat, lon));
  const char* expected[] = {"99999 99999", "9999 9999", "999 999", "99 99", "9 9"};
  for (int p = 0; p <= kMgrsMaxPrecision; ++p) {
    Lines text;
    ASSERT_EQ(FormatMgrs(lat, lon, text.line1, text.line2, wgs84, Mgrs(p)), 1);
    EXPECT_STREQ(text.line2, expected[p]) << p;
  }
  // Out-of-range precision settings hold to 0..4.
  Lines fine;
  Lines coarse;
  ASSERT_EQ(FormatMgrs(lat, lon, fine.line1, fine.line2, wgs84, Mgrs(-3)), 1);
  ASSERT_EQ(FormatMgrs(lat, lon, coarse.line1, coarse.line2, wgs84, Mgrs(9)), 1);
  EXPECT_STREQ(fine.line2, expected[0]);
  EXPECT_STREQ(coarse.line2, expected[4]);
}

// The older lettering moves the row letters by ten (odd zones start at L,
// even zones at R); the datum's mask says in which styles.
TEST(MgrsTest, RowLetteringByDatumAndStyle) {
  struct Case {
    int16_t datum;
    int style;
    double lat, lon;
    const char* line1;
  } cases[] = {
      {kWgs84DatumIndex, 0, 0.45, 3.5, "31NEA"}, {kWgs84DatumIndex, 2, 0.45, 3.5, "31NEA"},
      {kNad27, 0, 0.45, 3.5, "31NEL"},           {kNad27, 1, 0.45, 3.5, "31NEA"},
      {kNad27, 2, 0.45, 3.5, "31NEA"},           {kGunsr, 0, 0.45, 3.5, "31NEL"},
      {kGunsr, 1, 0.45, 3.5, "31NEL"},           {kGunsr, 2, 0.45, 3.5, "31NEA"},
      {kGunsr, 7, 0.45, 3.5, "31NEA"},           {kNad27, 0, 18.5, 3.5, "31QEL"},
      {kNad27, 0, 0.45, 9.5, "32NNR"},           {kNad27, 1, 0.45, 9.5, "32NNF"},
      {kNad27, 0, -33.9, 18.4, "34HBT"},         {kNad27, 0, 40.7, -74.0, "18TWA"},
  };
  for (const Case& c : cases) {
    Lines text;
    ASSERT_EQ(FormatMgrs(c.lat * kDegToRad, c.lon * kDegToRad, text.line1, text.line2,
                         Datum(c.datum), Mgrs(0, c.style)),
              1);
    EXPECT_STREQ(text.line1, c.line1) << c.datum << " style " << c.style << " " << c.lat;
  }
}

// Every text the converter writes reads back into its cell: the parser
// accepts it and the position lies within the text's resolution (the cell's
// diagonal, its corners widened by 0.1 m where a cell straddles a zone or
// band edge, times the largest grid scale). Away from the edges, writing the
// parsed position again gives the same text.
double Geodesic(double latA, double lonA, double latB, double lonB) {
  double metres = 0.0;
  GeographicLib::Geodesic::WGS84().Inverse(latA * kRadToDeg, lonA * kRadToDeg, latB * kRadToDeg,
                                           lonB * kRadToDeg, metres);
  return metres;
}

constexpr double kLargestGridScale = 1.002;

struct RoundTripCase {
  int16_t datum;
  int style;
  int precision;
};

// Writes, parses and writes again; the points of `edges` only need to read
// back within the resolution.
template <typename Write, typename Parse>
void CheckRoundTrip(const std::vector<LatLonDegrees>& points, bool edges, double cellSize,
                    Write write, Parse parse) {
  const double resolution = (cellSize + 0.2) * std::sqrt(2.0) * kLargestGridScale;
  int written = 0;
  for (const LatLonDegrees& p : points) {
    const double lat = p.lat * kDegToRad;
    const double lon = p.lon * kDegToRad;
    Lines text;
    if (!write(lat, lon, text)) continue;
    ++written;
    double parsedLat = 0.0;
    double parsedLon = 0.0;
    ASSERT_EQ(parse(parsedLat, parsedLon, text, lat < 0.0), 1)
        << text.line1 << " " << text.line2 << " at " << p.lat << " " << p.lon;
    EXPECT_LE(Geodesic(lat, lon, parsedLat, parsedLon), resolution) << text.line1;
    if (edges) continue;
    Lines again;
    ASSERT_TRUE(write(parsedLat, parsedLon, again));
    EXPECT_STREQ(again.line1, text.line1);
    EXPECT_STREQ(again.line2, text.line2);
  }
  EXPECT_GT(written, static_cast<int>(points.size()) * 9 / 10);
}

TEST(MgrsTest, EveryWrittenTextReadsBack) {
  const RoundTripCase cases[] = {
      {kWgs84DatumIndex, 0, 0}, {kWgs84DatumIndex, 1, 1}, {kWgs84DatumIndex, 2, 2},
      {kWgs84DatumIndex, 0, 3}, {kWgs84DatumIndex, 0, 4}, {kNad27, 0, 0},
      {kNad27, 0, 4},           {kGunsr, 1, 2},
  };
  const std::vector<LatLonDegrees> random = RandomPoints(240, 5);
  const std::vector<LatLonDegrees> edges = EdgePoints();
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "datum " << c.datum << " precision " << c.precision);
    const DatumRecord datum = Datum(c.datum);
    const GridSettings settings = Mgrs(c.precision, c.style);
    auto write = [&](double lat, double lon, Lines& text) {
      return FormatMgrs(lat, lon, text.line1, text.line2, datum, settings) == 1;
    };
    auto parse = [&](double& lat, double& lon, const Lines& text, bool) {
      return ParseMgrsEntry(lat, lon, text.line1, text.line2, datum, settings);
    };
    const double cellSize = std::pow(10.0, c.precision);
    CheckRoundTrip(random, false, cellSize, write, parse);
    CheckRoundTrip(edges, true, cellSize, write, parse);
  }
}

// The inverse of the UTM entry gives back the projected position to a tenth
// of a millimetre across a zone (edges included) and in the widened Norway
// zone, six degrees west of its central meridian.
TEST(UtmTest, InverseReturnsTheProjectedPositionAtTheZoneEdges) {
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  struct Case {
    int zone;
    double lat, lon;
  } cases[] = {
      {31, 0.0, 0.0},   {31, 0.0, 6.0},   {31, 45.0, 0.0}, {31, 45.0, 6.0},    {31, -79.9, 5.999},
      {31, 83.9, 0.0},  {33, 60.0, 12.0}, {33, 10.0, 18.0}, {32, 60.0, 3.0},  {32, 63.9, 3.0},
      {32, 56.0, 3.0},  {32, 60.0, 12.0}, {1, -30.0, -180.0}, {60, 30.0, 180.0}, {36, -45.0, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.zone << " " << c.lat << " " << c.lon);
    const double lat = c.lat * kDegToRad;
    const double lon = c.lon * kDegToRad;
    ProjectedPoint p{lat, lon, 0.0, 0.0};
    TransverseMercator(1, 0.0, UtmZoneCentralMeridian(int16_t(c.zone)), 0.9996, p, wgs84);
    double backLat = 0.0;
    double backLon = 0.0;
    ASSERT_TRUE(UtmPointToLatLon(c.zone, p.x + 500000.0, p.y, wgs84, backLat, backLon));
    EXPECT_LT(Geodesic(lat, lon, backLat, backLon), 1e-4);
  }
}

TEST(UtmTest, EveryWrittenTextReadsBack) {
  const std::vector<LatLonDegrees> random = RandomPoints(400, 7);
  const std::vector<LatLonDegrees> edges = EdgePoints();
  for (int16_t datumIndex : {kWgs84DatumIndex, kNad27}) {
    const DatumRecord datum = Datum(datumIndex);
    auto write = [&](double lat, double lon, Lines& text) {
      return FormatUtm(lat, lon, text.line1, text.line2, datum, GridSettings{}) == 1;
    };
    auto parse = [&](double& lat, double& lon, const Lines& text, bool south) {
      GridSettings settings;
      settings.utmHemisphere = south ? 1 : 0;
      return ParseUtmEntry(lat, lon, text.line1, text.line2, datum, settings);
    };
    CheckRoundTrip(random, false, 1.0, write, parse);
    CheckRoundTrip(edges, true, 1.0, write, parse);
  }
}

// The edit field shows leading zeros of a field as blanks once editing ends.
TEST(UtmTest, ParserReadsBlankedLeadingZeros) {
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  double lat = 0.0;
  double lon = 0.0;
  ASSERT_EQ(ParseUtmEntry(lat, lon, " 4 624470E", "2355824N", wgs84, GridSettings{}), 1);
  EXPECT_LE(Geodesic(lat, lon, 21.3 * kDegToRad, -157.8 * kDegToRad), 0.72);
  ASSERT_EQ(ParseMgrsEntry(lat, lon, " 4QFJ", "24470 55823", wgs84, Mgrs(0)), 1);
  EXPECT_LE(Geodesic(lat, lon, 21.3 * kDegToRad, -157.8 * kDegToRad), 1.42);
  ASSERT_EQ(ParseMgrsEntry(lat, lon, "04QFJ", "  470 00823", wgs84, Mgrs(0)), 1);
}

struct RefusedText {
  const char* line1;
  const char* line2;
  int hemisphere;
  const char* why;
};

TEST(UtmTest, ParserRefusesWithoutTouchingThePosition) {
  const RefusedText cases[] = {
      {"61 500000E", "5000000N", 0, "zone 61"},
      {"00 500000E", "5000000N", 0, "zone 0"},
      // 60.4 N 5.3 E lies in zone 32 (Norway), typed in zone 31.
      {"31 627000E", "6700000N", 0, "not the position's own zone"},
      {"31 5000000E", "5000000N", 0, "line 1 too long"},
      {"31 50000E", "5000000N", 0, "line 1 too short"},
      {"31 5x0000E", "5000000N", 0, "letter among the digits"},
      {"31 500000E", "50 0000N", 0, "blank inside the digits"},
      {"31 500000E", "", 0, "empty line"},
      {"31 500000E", "9400000N", 0, "beyond 84.5 N"},
      {"21 444170E", "0900000N", 1, "beyond 80.5 S"},
  };
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  for (const RefusedText& c : cases) {
    GridSettings settings;
    settings.utmHemisphere = c.hemisphere;
    double lat = 0.25;
    double lon = -0.5;
    EXPECT_EQ(ParseUtmEntry(lat, lon, c.line1, c.line2, wgs84, settings), 0) << c.why;
    EXPECT_EQ(lat, 0.25) << c.why;
    EXPECT_EQ(lon, -0.5) << c.why;
  }
  double lat = 0.25;
  double lon = -0.5;
  EXPECT_EQ(ParseUtmEntry(lat, lon, nullptr, "5000000N", wgs84, GridSettings{}), 0);
}

TEST(MgrsTest, ParserRefusesWithoutTouchingThePosition) {
  const RefusedText cases[] = {
      {"61QFJ", "24470 55823", 0, "zone 61"},
      {"00QFJ", "24470 55823", 0, "zone 0"},
      {"04IFJ", "24470 55823", 0, "band I"},
      {"04YFJ", "24470 55823", 0, "band Y"},
      {"04QSJ", "24470 55823", 0, "column of another zone's set"},
      {"04QFW", "24470 55823", 0, "row letter W"},
      {"04QFZ", "24470 55823", 0, "row letter Z"},
      {"04QFO", "24470 55823", 0, "letter O"},
      {"04qFJ", "24470 55823", 0, "small letter"},
      {"04Q1J", "24470 55823", 0, "digit for a letter"},
      {"04QFJ", "2447 5582", 0, "digits of another precision"},
      {"04QFJ", "24470 5582A", 0, "letter among the digits"},
      {"04QFJX", "24470 55823", 0, "line 1 too long"},
      {"04QF", "24470 55823", 0, "line 1 too short"},
      {"", "", 0, "empty"},
      {"32UKM", "76979 58157", 0, "square not in the band"},
      {"04XFJ", "24470 55823", 0, "square outside the zone"},
  };
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  for (const RefusedText& c : cases) {
    double lat = 0.25;
    double lon = -0.5;
    EXPECT_EQ(ParseMgrsEntry(lat, lon, c.line1, c.line2, wgs84, Mgrs(0)), 0) << c.why;
    EXPECT_EQ(lat, 0.25) << c.why;
    EXPECT_EQ(lon, -0.5) << c.why;
  }
}

// Every one-character change of a valid text (including a cut by NUL) is
// either read as some position inside the grid or refused untouched.
TEST(MgrsTest, ChangedTextsNeverCrashTheParsers) {
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  const char replacements[] = {'0', '9', 'A', 'I', 'Z', ' ', '-', '\0', '\x7f', '\xff'};
  struct Text {
    const char* line1;
    const char* line2;
    bool mgrs;
  } texts[] = {{"04QFJ", "24470 55823", true}, {"32 276980E", "6658157N", false}};
  int accepted = 0;
  for (const Text& t : texts) {
    for (int line = 0; line < 2; ++line) {
      const char* original = line == 0 ? t.line1 : t.line2;
      for (size_t i = 0; i < std::strlen(original); ++i) {
        for (char r : replacements) {
          char changed[kGridLineBytes] = {};
          std::strncpy(changed, original, kGridLineBytes - 1);
          changed[i] = r;
          const char* line1 = line == 0 ? changed : t.line1;
          const char* line2 = line == 1 ? changed : t.line2;
          double lat = 7.0;
          double lon = 7.0;
          const int result = t.mgrs ? ParseMgrsEntry(lat, lon, line1, line2, wgs84, Mgrs(0))
                                    : ParseUtmEntry(lat, lon, line1, line2, wgs84, GridSettings{});
          if (result == 0) {
            EXPECT_EQ(lat, 7.0);
            EXPECT_EQ(lon, 7.0);
            continue;
          }
          ++accepted;
          EXPECT_GE(lat, kUtmGridSouthLimit);
          EXPECT_LE(lat, kUtmGridNorthLimit);
        }
      }
    }
  }
  EXPECT_GT(accepted, 0);
}

TEST(UtmTest, BuilderWritesMasksAndTheStartPositionOutsideTheGrid) {
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  char line1[kGridLineBytes], line2[kGridLineBytes], mask1[kGridLineBytes], mask2[kGridLineBytes];
  double lat = 60.0 * kDegToRad;
  double lon = 5.0 * kDegToRad;
  BuildUtmEntry(lat, lon, line1, line2, mask1, mask2, wgs84, GridSettings{});
  EXPECT_STREQ(line1, "32 276980E");
  EXPECT_STREQ(line2, "6658157N");
  EXPECT_STREQ(mask1, "nnsnnnnnns");
  EXPECT_STREQ(mask2, "nnnnnnns");
  lat = 86.0 * kDegToRad;
  BuildUtmEntry(lat, lon, line1, line2, mask1, mask2, wgs84, GridSettings{});
  EXPECT_STREQ(line1, "01 500000E");
  EXPECT_STREQ(line2, "0000000N");
  EXPECT_EQ(lat, 86.0 * kDegToRad);  // the UTM builder keeps the caller's position
}

TEST(MgrsTest, BuilderMasksByPrecisionAndStartPositionWrittenBack) {
  const DatumRecord wgs84 = Datum(kWgs84DatumIndex);
  const char* masks[] = {"nnnnnsnnnnn", "nnnnsnnnn", "nnnsnnn", "nnsnn", "nsn", "nsn"};
  for (int p = 0; p <= 5; ++p) {
    char line1[kGridLineBytes], line2[kGridLineBytes], mask1[kGridLineBytes],
        mask2[kGridLineBytes];
    double lat = 60.0 * kDegToRad;
    double lon = 5.0 * kDegToRad;
    BuildMgrsEntry(lat, lon, line1, line2, mask1, mask2, wgs84, Mgrs(p));
    EXPECT_STREQ(line1, "32VKM");
    EXPECT_STREQ(mask1, "nnaaa");
    EXPECT_STREQ(mask2, masks[p]);
    EXPECT_EQ(std::strlen(line2), std::strlen(mask2));
  }
  char line1[kGridLineBytes], line2[kGridLineBytes], mask1[kGridLineBytes], mask2[kGridLineBytes];
  double lat = -85.0 * kDegToRad;
  double lon = 5.0 * kDegToRad;
  BuildMgrsEntry(lat, lon, line1, line2, mask1, mask2, Datum(kNad27), Mgrs(0, 0));
  EXPECT_EQ(lat, 1e-8);
  EXPECT_EQ(lon, -177.0 * kDegToRad);
  EXPECT_STREQ(line1, "01NEL");
  EXPECT_STREQ(line2, "00000 00000");
}

}  // namespace
}  // namespace ostrel::utm_mgrs_test
