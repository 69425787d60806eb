// User grid texts: each projection with a false origin and a length unit
// against PROJ, the eight-character layout and its limits, the round trip
// through the parser (negative values included), and the parser's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/user_grid_format.h"
#include "geodesy/grids/user_grid_store.h"
#include "tests/geodesy/proj_pipeline.h"
#include "tests/support/maths_constants.h"

namespace ostrel::user_grid_format_test {
namespace {

using test::EllipsoidArgs;
using test::ProjPipeline;

using testing::kFoot;

const DatumRecord& Wgs84() { return DatumTableEntry(kWgs84DatumIndex); }

// The formatter gets its ellipsoid from the same table entry that feeds this text to PROJ, so a
// difference between the two results comes from the projection arithmetic and not from the axis or
// flattening.
std::string Wgs84Args() { return EllipsoidArgs(Wgs84().semiMajorAxis, Wgs84().flattening); }

// The base record that tests alter field by field. Scale and unit must be set to 1 because value
// initialisation alone would not make them usable factors: a unit of 0 is refused, as a later test
// shows.
UserGridRecord ResetRecord() {
  UserGridRecord r{};
  std::strcpy(r.name, "TEST");
  r.scaleFactor = 1.0;
  r.unitToMetres = 1.0;
  return r;
}

// Stores the record as user grid 1 (format 1, the one entry uses).
void UseGrid(const UserGridRecord& r) { ASSERT_EQ(UserGridStore::Put(r, 0), 1); }

// The buffers start with a known word, so a test can tell a refused call, which must leave them as
// they were, from one that wrote a text.
struct Lines {
  char line1[kGridLineBytes] = "unchanged";
  char line2[kGridLineBytes] = "unchanged";
  // Takes degrees. Positions that are already in radians, such as those from PROJ or the lattice,
  // go to FormatUserGrid directly, or they would be scaled twice.
  int Format(double latDeg, double lonDeg, const GridSettings& s = {}) {
    return FormatUserGrid(latDeg * kDegToRad, lonDeg * kDegToRad, line1, line2, Wgs84(), s);
  }
};

// The value of a line, read as the layout describes it: a leading minus in
// place of the first digit, the dashes skipped.
double ValueOf(const std::string& line) {
  // Eleven characters: three, a dash, two, a dash, three, then the E or N.
  EXPECT_EQ(line.size(), 11u) << line;
  EXPECT_EQ(line[3], '-') << line;
  EXPECT_EQ(line[6], '-') << line;
  const bool negative = line[0] == '-';
  // A minus takes up one of the three leading places, so only two digits follow it. "-01-23-456E"
  // gives "01" + "23" + "456" = 0123456 and then -123456, while "001-23-457E" gives 00123457.
  std::string digits = line.substr(negative ? 1 : 0, negative ? 2 : 3) + line.substr(4, 2) +
                       line.substr(7, 3);
  // "-00-00-000" becomes -0.0, which compares equal to 0.0. The round trip test depends on this
  // when such a text is written again without its minus.
  return (negative ? -1.0 : 1.0) * std::stod(digits);
}

TEST(UserGridFormatTest, ResetGridShowsTheOriginAsZero) {
  // The formatter finds the grid in the store by index and not through an argument, so a test has
  // to store its own record before it formats or parses.
  UseGrid(ResetRecord());
  Lines t;
  ASSERT_EQ(t.Format(0.0, 0.0), 1);
  EXPECT_STREQ(t.line1, "000-00-000E");
  EXPECT_STREQ(t.line2, "000-00-000N");
}

TEST(UserGridFormatTest, LinesRoundHalfAwayFromZeroAndSignTheFirstCharacter) {
  // The halves go outwards: 123456.5 becomes 123457 and -5.5 becomes -6. The sign is taken from
  // the value before rounding, so -0.4 keeps its minus over zero digits. The third case holds the
  // largest number of each sign that fits: eight digits, or seven after a minus.
  const struct {
    double east, north;
    const char* line1;
    const char* line2;
  } cases[] = {
      {123456.5, 0.0, "001-23-457E", "000-00-000N"},
      {-123456.0, -0.4, "-01-23-456E", "-00-00-000N"},
      {99999999.0, -9999999.0, "999-99-999E", "-99-99-999N"},
      {-5.5, 7654321.49, "-00-00-006E", "076-54-321N"},
  };
  for (const auto& c : cases) {
    // Calls the line writer alone, with no stored grid or projection involved.
    char l1[kGridLineBytes], l2[kGridLineBytes];
    FormatUserGridLines(c.east, c.north, l1, l2);
    EXPECT_STREQ(l1, c.line1);
    EXPECT_STREQ(l2, c.line2);
  }
}

TEST(UserGridFormatTest, FeetCountThreeHundredAndFourPointEightMetresAsOneThousand) {
  UserGridRecord r = ResetRecord();
  r.unitToMetres = kFoot;
  UseGrid(r);
  ProjPipeline proj("+proj=tmerc +lat_0=0 +lon_0=0 +k_0=1" + Wgs84Args());
  // PROJ supplies the position that lies 304.8 m east of the origin. Divided by the unit of 0.3048
  // m, the easting is 1000 and shows as 000-01-000E.
  PJ_COORD geo = proj.Inverse(304.8, 0.0);
  Lines t;
  ASSERT_EQ(FormatUserGrid(geo.lp.phi, geo.lp.lam, t.line1, t.line2, Wgs84(), {}), 1);
  EXPECT_STREQ(t.line1, "000-01-000E");
  EXPECT_STREQ(t.line2, "000-00-000N");
}

TEST(UserGridFormatTest, ValuesOutsideEightCharactersAreNotWritten) {
  // Every case is formatted at the projection's origin, where the projected metres are zero, so
  // the value is the false origin divided by the unit. The limits are uneven because the minus
  // costs a digit: 99,999,999 upwards but only 9,999,999 downwards.
  const struct {
    const char* name;
    double falseEasting, falseNorthing, unit;
    int written;
  } cases[] = {
      {"easting 99,999,999", 99999999.0, 0.0, 1.0, 1},
      {"easting 100,000,000", 100000000.0, 0.0, 1.0, 0},
      {"northing -9,999,999", 0.0, -9999999.0, 1.0, 1},
      {"northing -10,000,000", 0.0, -10000000.0, 1.0, 0},
      {"unit factor 0", 0.0, 0.0, 0.0, 0},
      {"unit factor NaN", 0.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserGridRecord r = ResetRecord();
    r.falseEasting = c.falseEasting;
    r.falseNorthing = c.falseNorthing;
    r.unitToMetres = c.unit;
    UseGrid(r);
    Lines t;
    EXPECT_EQ(t.Format(0.0, 0.0), c.written);
    if (!c.written) {
      EXPECT_STREQ(t.line1, "unchanged");
    }
  }
}

// Far from the meridian the transverse Mercator series fold: their numbers
// would name another place, so the position is outside the grid.
TEST(UserGridFormatTest, PositionsWhereTheProjectionFoldsAreOutside) {
  UseGrid(ResetRecord());
  Lines t;
  EXPECT_EQ(t.Format(10.0, 120.0), 0);
  EXPECT_STREQ(t.line1, "unchanged");
  // Three degrees from the same meridian is written, which shows that the refusal above came from
  // the position and not from the grid.
  EXPECT_EQ(t.Format(10.0, 3.0), 1);
}

TEST(UserGridFormatTest, StoreIndexOutsideTheStoreWritesNothing) {
  GridSettings s;
  s.userGridIndex = 2;
  Lines t;
  EXPECT_EQ(t.Format(10.0, 10.0, s), 0);
  EXPECT_STREQ(t.line1, "unchanged");
}

TEST(UserGridFormatTest, UnassignedProjectionShowsTheFalseOriginAndCannotBeEntered) {
  UserGridRecord r = ResetRecord();
  // The projections compared with PROJ below use numbers 0 to 4, so 9 selects none of them. The
  // position then adds nothing and the false origin stands alone. Such a text holds no position to
  // recover, which is why the parser must refuse it.
  r.projection = 9;
  r.falseEasting = 1000.0;
  r.falseNorthing = 2000.0;
  UseGrid(r);
  Lines t;
  ASSERT_EQ(t.Format(45.0, 7.0), 1);
  EXPECT_STREQ(t.line1, "000-01-000E");
  EXPECT_STREQ(t.line2, "000-02-000N");
  // Arbitrary starting values that make a write by a refusing parser visible.
  double lat = 0.5, lon = 0.25;
  EXPECT_EQ(ParseUserGridEntry(lat, lon, t.line1, t.line2, Wgs84(), {}), 0);
  EXPECT_EQ(lat, 0.5);
  EXPECT_EQ(lon, 0.25);
}

// Each case describes one projection twice, as record fields and as a PROJ string. Both must be
// changed together, or the comparison tests two different projections. The From and To fields
// bound the tested area, also in degrees.
struct ProjCase {
  const char* name;
  int16_t projection, variant;
  double lat0, lon0, lat1, lat2, k0, azimuth;  // degrees
  double latFrom, latTo, lonFrom, lonTo;
  std::string proj;  // without false origin and ellipsoid
};

// The two descriptions differ in form in places. The polar stereographic record carries its
// latitude of true scale, -70, as the origin, where PROJ wants lat_0=-90 with lat_ts=-70. The
// single azimuth of the oblique Mercator record corresponds to both alpha and gamma.
const ProjCase kProjCases[] = {
    {"transverse Mercator", 0, 0, 10, 30, 0, 0, 0.9996, 0, 5, 15, 28, 32,
     "+proj=tmerc +lat_0=10 +lon_0=30 +k_0=0.9996"},
    {"Lambert, two parallels", 1, 0, 40, -96, 33, 45, 1.0, 0, 30, 48, -110, -80,
     "+proj=lcc +lat_0=40 +lon_0=-96 +lat_1=33 +lat_2=45"},
    {"Lambert, one parallel", 1, 1, 46.8, 2.337229167, 46.8, 46.8, 0.99987742, 0, 45, 48.5, -2,
     7, "+proj=lcc +lat_0=46.8 +lat_1=46.8 +lon_0=2.337229167 +k_0=0.99987742"},
    {"stereographic, south polar true at 70 S", 2, 2, -70, 40, 0, 0, 1.0, 0, -85, -60, 0, 80,
     "+proj=stere +lat_0=-90 +lat_ts=-70 +lon_0=40"},
    {"stereographic, oblique", 2, 3, 52.156, 5.387, 0, 0, 0.9999079, 0, 50, 54, 3, 8,
     "+proj=stere +lat_0=52.156 +lon_0=5.387 +k_0=0.9999079"},
    {"oblique Mercator", 3, 0, 4, 102.25, 0, 0, 0.99984, 323.0257905, 1, 7, 99.5, 104.7,
     "+proj=omerc +lat_0=4 +lonc=102.25 +alpha=323.0257905 +gamma=323.0257905 +k_0=0.99984 "
     "+no_uoff"},
    {"polyconic", 4, 0, 0, -54, 0, 0, 1.0, 0, -30, 5, -60, -48, "+proj=poly +lat_0=0 +lon_0=-54"},
};

// Angles are converted to radians here. The false origin stays in metres whatever the unit is,
// because the grid divides it by the unit together with the projected metres.
UserGridRecord RecordOf(const ProjCase& c, double unit, double falseEasting,
                        double falseNorthing) {
  UserGridRecord r = ResetRecord();
  r.projection = c.projection;
  r.variant = c.variant;
  r.latitudeOfOrigin = c.lat0 * kDegToRad;
  r.longitudeOfOrigin = c.lon0 * kDegToRad;
  r.firstParallel = c.lat1 * kDegToRad;
  r.secondParallel = c.lat2 * kDegToRad;
  r.scaleFactor = c.k0;
  r.azimuth = c.azimuth * kDegToRad;
  r.unitToMetres = unit;
  r.falseEasting = falseEasting;
  r.falseNorthing = falseNorthing;
  return r;
}

std::string ProjWithOrigin(const ProjCase& c, double falseEasting, double falseNorthing) {
  return c.proj + " +x_0=" + std::to_string(falseEasting) + " +y_0=" +
         std::to_string(falseNorthing) + Wgs84Args();
}

// Visits 7 x 7 positions with the area's edges included, and passes radians. For the transverse
// Mercator case the middle step gives 5 + 10 * 3 / 6 = 10 and 28 + 4 * 3 / 6 = 30, the origin
// itself.
template <typename Visit>
void ForEachPosition(const ProjCase& c, Visit visit) {
  constexpr int kSteps = 6;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j)
      visit((c.latFrom + (c.latTo - c.latFrom) * i / kSteps) * kDegToRad,
            (c.lonFrom + (c.lonTo - c.lonFrom) * j / kSteps) * kDegToRad);
}

// The written value is PROJ's easting and northing in grid units, rounded.
TEST(UserGridFormatTest, EveryProjectionMatchesProjWithFalseOriginAndUnit) {
  // In metres, as PROJ takes them. At a projection's origin the easting in feet is 500000 / 0.3048
  // = 1640419.9, which is written as 016-40-420E.
  const double falseEasting = 500000.0, falseNorthing = 2000000.0;
  for (const ProjCase& c : kProjCases) {
    SCOPED_TRACE(c.name);
    UseGrid(RecordOf(c, kFoot, falseEasting, falseNorthing));
    ProjPipeline proj(ProjWithOrigin(c, falseEasting, falseNorthing));
    ASSERT_TRUE(proj.valid());
    ForEachPosition(c, [&](double lat, double lon) {
      PJ_COORD ref = proj.Forward(lon, lat);
      Lines t;
      // A failed ASSERT leaves only the lambda, so the remaining positions are still visited.
      ASSERT_EQ(FormatUserGrid(lat, lon, t.line1, t.line2, Wgs84(), {}), 1);
      // Rounding to a whole unit accounts for 0.5, and the remaining 0.01 is the allowance for the
      // projection itself.
      EXPECT_NEAR(ValueOf(t.line1), ref.xy.x / kFoot, 0.5 + 0.01) << t.line1;
      EXPECT_NEAR(ValueOf(t.line2), ref.xy.y / kFoot, 0.5 + 0.01) << t.line2;
    });
  }
}

// Parsing the written text gives the position of the text's value (PROJ
// agrees within 1 cm), which is written as the same value again (a value
// just below zero shows as -00-00-000 and reads back as zero). A false
// origin of zero puts a share of every area at negative values.
TEST(UserGridFormatTest, WrittenTextsReadBackIncludingNegativeValues) {
  for (const ProjCase& c : kProjCases) {
    for (double unit : {1.0, kFoot}) {
      SCOPED_TRACE(std::string(c.name) + " unit " + std::to_string(unit));
      UseGrid(RecordOf(c, unit, 0.0, 0.0));
      ProjPipeline proj(ProjWithOrigin(c, 0.0, 0.0));
      int negatives = 0;
      ForEachPosition(c, [&](double lat, double lon) {
        Lines t;
        char m1[kGridLineBytes], m2[kGridLineBytes];
        double inLat = lat, inLon = lon;
        BuildUserGridEntry(inLat, inLon, t.line1, t.line2, m1, m2, Wgs84(), {});
        // The mask lines up with the text: b where a digit or a minus may stand, n at the other
        // digits, s at the dashes and the closing letter.
        EXPECT_STREQ(m1, "bnnsnnsnnns");
        EXPECT_STREQ(m2, "bnnsnnsnnns");
        negatives += t.line1[0] == '-' || t.line2[0] == '-';
        double outLat = 0, outLon = 0;
        ASSERT_EQ(ParseUserGridEntry(outLat, outLon, t.line1, t.line2, Wgs84(), {}), 1);
        PJ_COORD ref = proj.Forward(outLon, outLat);
        // No half unit is allowed here, since the parsed position has to lie on the written value
        // and not on the position that was rounded to it.
        EXPECT_NEAR(ref.xy.x / unit, ValueOf(t.line1), 0.01) << t.line1;
        EXPECT_NEAR(ref.xy.y / unit, ValueOf(t.line2), 0.01) << t.line2;
        Lines again;
        ASSERT_EQ(FormatUserGrid(outLat, outLon, again.line1, again.line2, Wgs84(), {}), 1);
        // Values are compared instead of texts because a zero may come back with or without its
        // minus.
        EXPECT_EQ(ValueOf(again.line1), ValueOf(t.line1)) << t.line1;
        EXPECT_EQ(ValueOf(again.line2), ValueOf(t.line2)) << t.line2;
      });
      // Guards against an area that no longer reaches negative values, which would leave the minus
      // untested. The stereographic cases are exempt from this check.
      if (c.projection != 2) {
        EXPECT_GT(negatives, 0);
      }
    }
  }
}

TEST(UserGridEntryTest, EnteredDigitsAndMinusGiveTheProjectedMetres) {
  UseGrid(ResetRecord());
  ProjPipeline proj("+proj=tmerc +lat_0=0 +lon_0=0 +k_0=1" + Wgs84Args());
  // The last case has zeros right behind the minus, so the sign must be kept apart from the
  // leading digit group, whose number is zero either way.
  const struct {
    const char* line1;
    double x;
  } cases[] = {{"001-23-456E", 123456.0}, {"-01-23-456E", -123456.0}, {"-00-00-007E", -7.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line1);
    double lat = 0, lon = 0;
    ASSERT_EQ(ParseUserGridEntry(lat, lon, c.line1, "010-00-000N", Wgs84(), {}), 1);
    PJ_COORD ref = proj.Forward(lon, lat);
    EXPECT_NEAR(ref.xy.x, c.x, 0.01);
    EXPECT_NEAR(ref.xy.y, 1000000.0, 0.01);
  }
}

TEST(UserGridEntryTest, BuilderOutsideTheGridShowsZero) {
  UserGridRecord r = ResetRecord();
  // An offset of 1e9 needs ten digits, and the easting of the position used here is far too small
  // to bring it back into range.
  r.falseEasting = 1e9;
  UseGrid(r);
  char l1[kGridLineBytes], l2[kGridLineBytes], m1[kGridLineBytes], m2[kGridLineBytes];
  double lat = 0.3, lon = 0.2;
  BuildUserGridEntry(lat, lon, l1, l2, m1, m2, Wgs84(), {});
  // Unlike the formatter, the builder fills its lines even when the position is outside, so that
  // entry starts from a complete text and mask.
  EXPECT_STREQ(l1, "000-00-000E");
  EXPECT_STREQ(l2, "000-00-000N");
  EXPECT_STREQ(m1, "bnnsnnsnnns");
  EXPECT_EQ(lat, 0.3);
}

TEST(UserGridEntryTest, MalformedTextsAndUnusableGridsAreRefusedWithoutWriting) {
  // The first eight cases break the layout and the next two the unit. The last two are well formed
  // and fail only on the position: 20,000,000 m north is about twice the distance from the equator
  // to the pole.
  const struct {
    const char* name;
    const char* line1;
    const char* line2;
    double unit;
  } cases[] = {
      {"letter in a digit", "001-2x-456E", "000-00-000N", 1.0},
      {"blank in front", " 01-23-456E", "000-00-000N", 1.0},
      {"plus in front", "+01-23-456E", "000-00-000N", 1.0},
      {"minus inside", "0-1-23-456E", "000-00-000N", 1.0},
      {"blank inside", "0 1-23-456E", "000-00-000N", 1.0},
      {"blank after the minus", "- 1-23-456E", "000-00-000N", 1.0},
      {"short line", "001-23-45", "000-00-000N", 1.0},
      {"empty line 2", "001-23-456E", "", 1.0},
      {"unit factor 0", "001-23-456E", "000-00-000N", 0.0},
      {"unit factor infinite", "001-23-456E", "000-00-000N",
       std::numeric_limits<double>::infinity()},
      {"beyond the pole", "000-00-000E", "200-00-000N", 1.0},
      {"half way round the earth", "-99-99-999E", "000-00-000N", 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserGridRecord r = ResetRecord();
    r.unitToMetres = c.unit;
    UseGrid(r);
    double lat = 0.5, lon = 0.25;
    EXPECT_EQ(ParseUserGridEntry(lat, lon, c.line1, c.line2, Wgs84(), {}), 0);
    EXPECT_EQ(lat, 0.5);
    EXPECT_EQ(lon, 0.25);
  }
}

}  // namespace
}  // namespace ostrel::user_grid_format_test
