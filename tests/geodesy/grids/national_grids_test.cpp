// The national grids against PROJ and through their own parsers. Positions
// start on WGS 84, go to the grid's datum with our ConvertDatum (the datum
// table's own parameters), and PROJ projects them with the grids' projection
// parameters on that datum's ellipsoid. The texts are read back by decoders
// written here from the grids' published descriptions (the Ordnance Survey
// and Irish square letters), not by the code under test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/national_grid_tm_inverse.h"
#include "geodesy/grids/national_grids.h"
#include "geodesy/projections/transverse_mercator.h"
#include "tests/geodesy/proj_pipeline.h"

namespace ostrel::national_grids_test {
namespace {

using test::EllipsoidArgs;
using test::ProjPipeline;

enum class Grid { kBritish, kIrish, kSwiss, kSwedish, kFinnish, kGerman, kFrench };

struct GridCase {
  const char* name;
  Grid grid;
  int16_t datum;
  int32_t zone;       // German or French zone setting
  std::string proj;   // projection with its false origin, without ellipsoid
  double rounding;    // the constant the grid adds before truncating
  double latFrom, latTo, lonFrom, lonTo;  // WGS 84 degrees
  double eastMin, eastMax, northMin, northMax;  // accepted grid values
};

constexpr int16_t kGrb36 = 31, kIreland = 41, kSwissDatum = 66, kRt90 = 60, kKkj = 44,
                  kPotsdam = 29, kNtf = 26;

const std::string kSwissProj =
    "+proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=600000 "
    "+y_0=200000 +ellps=bessel";

std::string FrenchProj(const char* lat0, const char* lat1, const char* lat2, const char* x0,
                       const char* y0) {
  return std::string("+proj=lcc +lon_0=2.337229167 +k_0=1 +lat_0=") + lat0 + " +lat_1=" + lat1 +
         " +lat_2=" + lat2 + " +x_0=" + x0 + " +y_0=" + y0;
}

const GridCase kCases[] = {
    {"British", Grid::kBritish, kGrb36, 0,
     "+proj=tmerc +lat_0=49 +lon_0=-2 +k_0=0.9996012717 +x_0=400000 +y_0=-100000", 0.2, 49.9,
     60.9, -7.6, 1.8, 0, 1e6, 0, 1.5e6},
    {"Irish", Grid::kIrish, kIreland, 0,
     "+proj=tmerc +lat_0=53.5 +lon_0=-8 +k_0=1.000035 +x_0=200000 +y_0=250000", 0.2, 51.4, 55.4,
     -10.6, -5.4, 0, 5e5, 0, 5e5},
    {"Swiss", Grid::kSwiss, kSwissDatum, 0, kSwissProj, 0.5, 45.8, 47.8, 5.9, 10.5, 4e5, 999999,
     0, 4e5},
    {"Swedish", Grid::kSwedish, kRt90, 0,
     "+proj=tmerc +lat_0=0 +lon_0=15.80827778 +k_0=1 +x_0=1500000 +y_0=0", 0.5, 55.3, 69.1,
     10.9, 24.2, 1.2e6, 1.9e6, 6.1e6, 7.7e6},
    {"Finnish", Grid::kFinnish, kKkj, 0, "+proj=tmerc +lat_0=0 +lon_0=27 +k_0=1 +x_0=500000",
     0.5, 59.7, 70.1, 19.5, 31.6, 0, 999999, 0, 9999999},
    {"German 2", Grid::kGerman, kPotsdam, 0, "+proj=tmerc +lon_0=6 +k_0=1 +x_0=500000", 0.5,
     47.2, 55.1, 5.8, 7.5, 0, 999999, 0, 9999999},
    {"German 3", Grid::kGerman, kPotsdam, 1, "+proj=tmerc +lon_0=9 +k_0=1 +x_0=500000", 0.5,
     47.2, 55.1, 7.5, 10.5, 0, 999999, 0, 9999999},
    {"German 4", Grid::kGerman, kPotsdam, 2, "+proj=tmerc +lon_0=12 +k_0=1 +x_0=500000", 0.5,
     47.2, 55.1, 10.5, 13.5, 0, 999999, 0, 9999999},
    {"German 5", Grid::kGerman, kPotsdam, 3, "+proj=tmerc +lon_0=15 +k_0=1 +x_0=500000", 0.5,
     47.2, 55.1, 13.5, 16.5, 0, 999999, 0, 9999999},
    {"German 6", Grid::kGerman, kPotsdam, 4, "+proj=tmerc +lon_0=18 +k_0=1 +x_0=500000", 0.5,
     47.2, 55.1, 16.5, 19.5, 0, 999999, 0, 9999999},
    {"French I", Grid::kFrench, kNtf, 0,
     FrenchProj("49.5", "48.598522778", "50.395911667", "600000", "200000"), 0.5, 48.1, 51.2,
     -4.9, 8.3, 0, 999999, 0, 999999},
    {"French II", Grid::kFrench, kNtf, 1,
     FrenchProj("46.8", "45.898918889", "47.696014445", "600000", "200000"), 0.5, 45.4, 48.2,
     -4.9, 8.3, 0, 999999, 0, 999999},
    {"French III", Grid::kFrench, kNtf, 2,
     FrenchProj("44.1", "43.199291389", "44.996093889", "600000", "200000"), 0.5, 42.3, 45.5,
     -4.9, 8.3, 0, 999999, 0, 999999},
    {"French IV", Grid::kFrench, kNtf, 3,
     FrenchProj("42.165", "41.560387778", "42.767663333", "234.358", "185861.369"), 0.5, 41.3,
     43.1, 8.4, 9.7, 0, 999999, 0, 999999},
};

struct GridFunctions {
  GridConverter format;
  GridEntryBuilder build;
  GridEntryParser parse;
  int32_t GridSettings::*precision;
};

GridFunctions FunctionsOf(Grid grid) {
  switch (grid) {
    case Grid::kBritish:
      return {FormatOsgbGrid, BuildOsgbEntry, ParseOsgbEntry, &GridSettings::osgbPrecision};
    case Grid::kIrish:
      return {FormatIrishGrid, BuildIrishEntry, ParseIrishEntry, &GridSettings::irishPrecision};
    case Grid::kSwiss:
      return {FormatSwissGrid, BuildSwissEntry, ParseSwissEntry, &GridSettings::swissPrecision};
    case Grid::kSwedish:
      return {FormatSwedishGrid, BuildSwedishEntry, ParseSwedishEntry,
              &GridSettings::swedishPrecision};
    case Grid::kFinnish:
      return {FormatFinnishGrid, BuildFinnishEntry, ParseFinnishEntry,
              &GridSettings::finnishPrecision};
    case Grid::kGerman:
      return {FormatGermanGrid, BuildGermanEntry, ParseGermanEntry,
              &GridSettings::germanPrecision};
    case Grid::kFrench:
      return {FormatFrenchGrid, BuildFrenchEntry, ParseFrenchEntry,
              &GridSettings::frenchPrecision};
  }
  return {};
}

GridSettings SettingsOf(const GridCase& c, int precision) {
  GridSettings s;
  s.germanZone = c.zone;
  s.frenchZone = c.zone;
  s.*FunctionsOf(c.grid).precision = precision;
  return s;
}

// Square letters A..Z without I, five by five from the north-west corner.
int SquareIndex(char letter) {
  if (letter < 'A' || letter > 'Z' || letter == 'I') return -1;
  return letter - 'A' - (letter > 'I' ? 1 : 0);
}

bool ReadNumber(const std::string& text, size_t start, size_t width, double scale, double& out) {
  if (text.size() < start + width) return false;
  for (size_t i = start; i < start + width; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  out = std::stod(text.substr(start, width)) * scale;
  return true;
}

// Square grids: 100 km square numbers from the letters, then the digits.
bool DecodeSquare(int east100, int north100, const std::string& line2, int p, double& e,
                  double& n) {
  const size_t w = 5 - p;
  const double scale = std::pow(10.0, p);
  if (line2.size() != 2 * w + 1 || line2[w] != ' ') return false;
  double de = 0, dn = 0;
  if (!ReadNumber(line2, 0, w, scale, de) || !ReadNumber(line2, w + 1, w, scale, dn)) return false;
  e = east100 * 1e5 + de;
  n = north100 * 1e5 + dn;
  return true;
}

// Full grid easting and northing, in metres, of a converter's text.
bool DecodeText(const GridCase& c, int p, const std::string& l1, const std::string& l2,
                double& e, double& n) {
  const double scale = std::pow(10.0, p);
  auto numbers = [&](size_t eStart, size_t eWidth, size_t nWidth) {
    return l1.size() == eStart + eWidth + 1 && l1.back() == 'E' &&
           l2.size() == nWidth + 1 && l2.back() == 'N' &&
           ReadNumber(l1, eStart, eWidth, scale, e) && ReadNumber(l2, 0, nWidth, scale, n);
  };
  switch (c.grid) {
    case Grid::kBritish: {
      if (l1.size() != 2) return false;
      int a = SquareIndex(l1[0]), b = SquareIndex(l1[1]);
      if (a < 0 || b < 0) return false;
      return DecodeSquare((a - 2) % 5 * 5 + b % 5, 19 - a / 5 * 5 - b / 5, l2, p, e, n);
    }
    case Grid::kIrish: {
      int b = l1.size() == 2 && l1[0] == 'I' ? SquareIndex(l1[1]) : -1;
      return b >= 0 && DecodeSquare(b % 5, 4 - b / 5, l2, p, e, n);
    }
    case Grid::kSwiss: return numbers(0, 6 - p, 6 - p);
    case Grid::kSwedish: return numbers(0, 7 - p, 7 - p);
    case Grid::kFinnish: return l1[0] == '3' && numbers(1, 6 - p, 7 - p);
    case Grid::kGerman:
      return l1.size() > 2 && l1[0] == '2' + c.zone && l1[1] == ' ' && numbers(2, 6 - p, 7 - p);
    case Grid::kFrench: {
      static const char* const labels[] = {"I   ", "II  ", "III ", "IV  "};
      return l1.compare(0, 4, labels[c.zone]) == 0 && numbers(4, 6 - p, 6 - p);
    }
  }
  return false;
}

std::string ProjOf(const GridCase& c) {
  if (c.grid == Grid::kSwiss) return c.proj;
  const DatumRecord& d = DatumTableEntry(c.datum);
  return c.proj + EllipsoidArgs(d.semiMajorAxis, d.flattening);
}

constexpr int kSteps = 9;
constexpr double kCentimetre = 0.01;

// Calls visit(lat, lon) for a kSteps x kSteps lattice of the case's area,
// on the case's datum.
template <typename Visit>
void ForEachPosition(const GridCase& c, Visit visit) {
  for (int i = 0; i <= kSteps; ++i) {
    for (int j = 0; j <= kSteps; ++j) {
      double lat = (c.latFrom + (c.latTo - c.latFrom) * i / kSteps) * kDegToRad;
      double lon = (c.lonFrom + (c.lonTo - c.lonFrom) * j / kSteps) * kDegToRad;
      ConvertDatum(kWgs84ToDatum, c.datum, 1, lat, lon);
      visit(lat, lon);
    }
  }
}

bool Inside(const GridCase& c, double e, double n, double margin) {
  return e >= c.eastMin + margin && e <= c.eastMax - margin && n >= c.northMin + margin &&
         n <= c.northMax - margin;
}

// The converter writes PROJ's easting and northing plus the grid's rounding
// constant, truncated; outside the accepted values it writes nothing.
TEST(NationalGridsTest, ConvertersMatchProjOnTheDatumsEllipsoid) {
  for (const GridCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ProjPipeline proj(ProjOf(c));
    ASSERT_TRUE(proj.valid());
    const GridFunctions f = FunctionsOf(c.grid);
    const DatumRecord& datum = DatumTableEntry(c.datum);
    int written = 0;
    ForEachPosition(c, [&](double lat, double lon) {
      PJ_COORD ref = proj.Forward(lon, lat);
      const double e = ref.xy.x + c.rounding, n = ref.xy.y + c.rounding;
      char l1[kGridLineBytes] = "unchanged", l2[kGridLineBytes] = "unchanged";
      const int result = f.format(lat, lon, l1, l2, datum, SettingsOf(c, 0));
      if (!Inside(c, e, n, -1.0)) {
        EXPECT_EQ(result, 0) << e << " " << n;
        EXPECT_STREQ(l1, "unchanged");
        return;
      }
      if (!Inside(c, e, n, 1.0)) return;  // too near a limit to call
      ASSERT_EQ(result, 1) << e << " " << n;
      ++written;
      double te = 0, tn = 0;
      ASSERT_TRUE(DecodeText(c, 0, l1, l2, te, tn)) << l1 << " / " << l2;
      EXPECT_GE(te, e - 1.0 - kCentimetre) << l1;
      EXPECT_LE(te, e + kCentimetre) << l1;
      EXPECT_GE(tn, n - 1.0 - kCentimetre) << l2;
      EXPECT_LE(tn, n + kCentimetre) << l2;
    });
    EXPECT_GT(written, (kSteps + 1) * (kSteps + 1) / 2);
  }
}

// Every text the builder writes reads back; PROJ puts the parsed position
// on the text's value (the south-west corner of its cell) within 1 cm, and
// the converter writes the same text for it again.
TEST(NationalGridsTest, ParsedTextsLieOnTheirGridValueAndRoundTrip) {
  for (const GridCase& c : kCases) {
    ProjPipeline proj(ProjOf(c));
    ASSERT_TRUE(proj.valid());
    const GridFunctions f = FunctionsOf(c.grid);
    const DatumRecord& datum = DatumTableEntry(c.datum);
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(std::string(c.name) + " precision " + std::to_string(p));
      const GridSettings s = SettingsOf(c, p);
      ForEachPosition(c, [&](double lat, double lon) {
        char l1[kGridLineBytes], l2[kGridLineBytes], m1[kGridLineBytes], m2[kGridLineBytes];
        if (!f.format(lat, lon, l1, l2, datum, s)) return;
        double inLat = lat, inLon = lon;
        char b1[kGridLineBytes], b2[kGridLineBytes];
        f.build(inLat, inLon, b1, b2, m1, m2, datum, s);
        EXPECT_STREQ(b1, l1);
        EXPECT_STREQ(b2, l2);
        EXPECT_EQ(std::strlen(m1), std::strlen(l1));
        EXPECT_EQ(std::strlen(m2), std::strlen(l2));
        double te = 0, tn = 0;
        ASSERT_TRUE(DecodeText(c, p, l1, l2, te, tn)) << l1 << " / " << l2;

        double outLat = 0, outLon = 0;
        ASSERT_EQ(f.parse(outLat, outLon, l1, l2, datum, s), 1) << l1 << " / " << l2;
        PJ_COORD ref = proj.Forward(outLon, outLat);
        EXPECT_NEAR(ref.xy.x, te, kCentimetre) << l1;
        EXPECT_NEAR(ref.xy.y, tn, kCentimetre) << l2;

        char r1[kGridLineBytes], r2[kGridLineBytes];
        ASSERT_EQ(f.format(outLat, outLon, r1, r2, datum, s), 1);
        EXPECT_STREQ(r1, l1);
        EXPECT_STREQ(r2, l2);
        // Within the text's cell: at most one step east and north of it.
        const double cell = std::pow(10.0, p) + 1.0;
        const double north = (lat - outLat) * datum.semiMajorAxis;
        const double east = (lon - outLon) * datum.semiMajorAxis * std::cos(lat);
        EXPECT_LT(std::hypot(north, east), cell * std::sqrt(2.0) * 1.01);
      });
    }
  }
}

// The far corners of Sweden and Finland lie six to eight degrees from the
// central meridian, where the series inverse alone is decimetres off; the
// solved inverse returns the forward's input position.
TEST(NationalGridsTest, SolvedInverseClosesOnTheForwardAtTheCountriesEdges) {
  const struct {
    int16_t datum;
    double lon0;
    double lat, lon;
  } cases[] = {
      {kRt90, 15.80827778, 58.9, 11.1},  {kRt90, 15.80827778, 65.8, 24.15},
      {kRt90, 15.80827778, 55.4, 10.9},  {kKkj, 27.0, 60.0, 19.5},
      {kKkj, 27.0, 62.9, 31.6},          {kKkj, 27.0, 70.1, 20.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.lon));
    const DatumRecord& datum = DatumTableEntry(c.datum);
    ProjectedPoint p{c.lat * kDegToRad, c.lon * kDegToRad, 0.0, 0.0};
    TransverseMercator(1, 0.0, c.lon0 * kDegToRad, 1.0, p, datum);
    ProjectedPoint q{0.0, 0.0, p.x, p.y};
    TransverseMercatorInverseSolved(0.0, c.lon0 * kDegToRad, 1.0, q, datum);
    const double north = (q.lat - p.lat) * datum.semiMajorAxis;
    const double east = (q.lon - p.lon) * datum.semiMajorAxis * std::cos(p.lat);
    EXPECT_LT(std::hypot(north, east), 0.001);
  }
}

}  // namespace
}  // namespace ostrel::national_grids_test
