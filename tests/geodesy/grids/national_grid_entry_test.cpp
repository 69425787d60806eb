// National grid texts at their fixed points and limits, the entry builders'
// start positions and masks, and the parsers' refusals (which must leave the
// caller's position as it was).
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/national_grids.h"
#include "tests/geodesy/proj_pipeline.h"

namespace ostrel {
namespace {

using test::EllipsoidArgs;
using test::ProjPipeline;

// Indices into the datum table. Tests pass the datum on which a grid is based, so that positions
// are already on its ellipsoid.
constexpr int16_t kGrb36 = 31, kIreland = 41, kRt90 = 60, kPotsdam = 29, kNtf = 26;

const DatumRecord& Datum(int16_t index) { return DatumTableEntry(index); }

// PROJ's own transverse Mercator serves as an independent reference. The ellipsoid is taken from
// the same datum record the converter receives, so a difference points to the projection and not
// to the ellipsoid.
std::string BritishProj() {
  const DatumRecord& d = Datum(kGrb36);
  return "+proj=tmerc +lat_0=49 +lon_0=-2 +k_0=0.9996012717 +x_0=400000 +y_0=-100000" +
         EllipsoidArgs(d.semiMajorAxis, d.flattening);
}

// Both lines start with a known text, which lets the refusal tests show that a converter wrote
// nothing.
struct Lines {
  char line1[kGridLineBytes] = "unchanged";
  char line2[kGridLineBytes] = "unchanged";
};

TEST(NationalGridTextTest, BritishCornerOfTheFalseOriginSquareIsSV) {
  ProjPipeline proj(BritishProj());
  ASSERT_TRUE(proj.valid());
  // PROJ returns radians, as the converter expects, with the latitude in phi and the longitude in
  // lam. Staying a metre inside the square matters: at exactly 0, 0 a tiny negative rounding error
  // would already count as outside.
  PJ_COORD geo = proj.Inverse(1.0, 1.0);  // 1 m east and north of grid 0, 0
  Lines t;
  ASSERT_EQ(FormatOsgbGrid(geo.lp.phi, geo.lp.lam, t.line1, t.line2, Datum(kGrb36), {}), 1);
  EXPECT_STREQ(t.line1, "SV");
  EXPECT_STREQ(t.line2, "00001 00001");
}

TEST(NationalGridTextTest, BritishNorthingBelowZeroIsOutside) {
  Lines t;
  // This is the true origin of the projection, which maps to easting 400000 and northing -100000.
  // The easting is good, so the negative northing alone causes the refusal.
  EXPECT_EQ(FormatOsgbGrid(49.0 * kDegToRad, -2.0 * kDegToRad, t.line1, t.line2, Datum(kGrb36),
                           {}),
            0);
  EXPECT_STREQ(t.line1, "unchanged");
  EXPECT_STREQ(t.line2, "unchanged");
}

TEST(NationalGridTextTest, IrishOriginIsInSquareN) {
  Lines t;
  ASSERT_EQ(FormatIrishGrid(53.5 * kDegToRad, -8.0 * kDegToRad, t.line1, t.line2,
                            Datum(kIreland), {}),
            1);
  EXPECT_STREQ(t.line1, "IN");
  EXPECT_STREQ(t.line2, "00000 50000");
}

// A coarser precision drops the last digits of every group (truncation,
// not rounding): the 1 m text cut by hand gives the 10 m and 100 m texts.
TEST(NationalGridTextTest, CoarserPrecisionsCutTheDigitGroups) {
  const double lat = 59.3293 * kDegToRad, lon = 18.0686 * kDegToRad;
  Lines fine;
  ASSERT_EQ(FormatSwedishGrid(lat, lon, fine.line1, fine.line2, Datum(kRt90), {}), 1);
  const std::string e(fine.line1), n(fine.line2);
  ASSERT_EQ(e.size(), 8u);
  // Precision p removes p digits from the seven of the metre text: 1234567E becomes 123456E at p =
  // 1 and 12345E at p = 2. The letter is put back because the cut also removes it.
  for (int p = 1; p < 3; ++p) {
    GridSettings s;
    s.swedishPrecision = p;
    Lines t;
    ASSERT_EQ(FormatSwedishGrid(lat, lon, t.line1, t.line2, Datum(kRt90), s), 1);
    EXPECT_EQ(std::string(t.line1), e.substr(0, 7 - p) + "E");
    EXPECT_EQ(std::string(t.line2), n.substr(0, 7 - p) + "N");
  }

  const double blat = 51.5 * kDegToRad, blon = -0.1 * kDegToRad;
  Lines square;
  ASSERT_EQ(FormatOsgbGrid(blat, blon, square.line1, square.line2, Datum(kGrb36), {}), 1);
  const std::string digits(square.line2);
  ASSERT_EQ(digits.size(), 11u);
  // In a square text both groups lose digits: at precision 2, "12345 67890" becomes "123 678". The
  // second group starts at index 6, after five digits and the blank, and the square letters do not
  // change.
  GridSettings s;
  s.osgbPrecision = 2;
  Lines t;
  ASSERT_EQ(FormatOsgbGrid(blat, blon, t.line1, t.line2, Datum(kGrb36), s), 1);
  EXPECT_STREQ(t.line1, square.line1);
  EXPECT_EQ(std::string(t.line2), digits.substr(0, 3) + " " + digits.substr(6, 3));
}

TEST(NationalGridTextTest, GermanStripDigitFollowsTheZone) {
  GridSettings s;
  s.germanZone = 1;
  Lines t;
  ASSERT_EQ(FormatGermanGrid(50.0 * kDegToRad, 10.0 * kDegToRad, t.line1, t.line2,
                             Datum(kPotsdam), s),
            1);
  EXPECT_EQ(std::string(t.line1).substr(0, 2), "3 ");
  EXPECT_EQ(std::strlen(t.line1), 9u);
  EXPECT_EQ(std::strlen(t.line2), 8u);
}

TEST(NationalGridTextTest, PreconditionsAndZonesRefuseBeforeProjecting) {
  struct Case {
    const char* name;
    GridConverter format;
    double lat, lon;
    int32_t zone;
  };
  // Each row is named after the one limit it is meant to break: latitude, longitude or zone.
  const Case cases[] = {
      {"French at 56 N", FormatFrenchGrid, 56.0, 2.0, 0},
      {"French at 6 W", FormatFrenchGrid, 48.0, -6.0, 0},
      {"French zone 4", FormatFrenchGrid, 48.0, 2.0, 4},
      {"French zone -1", FormatFrenchGrid, 48.0, 2.0, -1},
      {"German at 61 N", FormatGermanGrid, 61.0, 9.0, 1},
      {"German at 21 E", FormatGermanGrid, 50.0, 21.0, 4},
      {"German south of the equator", FormatGermanGrid, -1.0, 9.0, 1},
      {"German zone 5", FormatGermanGrid, 50.0, 9.0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridSettings s;
    // Both zone settings get the row's number, so one column serves the French and the German
    // converter.
    s.frenchZone = s.germanZone = c.zone;
    Lines t;
    // The French datum serves the German rows as well, because the refusal has to come from the
    // position or the zone before the ellipsoid matters.
    EXPECT_EQ(c.format(c.lat * kDegToRad, c.lon * kDegToRad, t.line1, t.line2, Datum(kNtf), s),
              0);
    EXPECT_STREQ(t.line1, "unchanged");
  }
}

// Far from its country a projection folds: the Swiss projection maps the
// antipodes onto Switzerland, and the transverse Mercator series give
// Finnish numbers near the pole that belong to another place. Such
// positions are outside the grid instead of showing another place's text.
TEST(NationalGridTextTest, PositionsWhereTheProjectionFoldsAreOutside) {
  const struct {
    const char* name;
    GridConverter format;
    double lat, lon;
  } cases[] = {
      {"Swiss in the South Pacific", FormatSwissGrid, -46.0, -177.0},
      {"Finnish at 87 N 87 E", FormatFinnishGrid, 87.0, 87.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines t;
    EXPECT_EQ(c.format(c.lat * kDegToRad, c.lon * kDegToRad, t.line1, t.line2,
                       DatumTableEntry(kWgs84DatumIndex), {}),
              0);
    EXPECT_STREQ(t.line1, "unchanged");
  }
}

TEST(NationalGridTextTest, DamagedPrecisionSettingCountsAsOneMetre) {
  GridSettings damaged;
  // Precisions run from 0 to 2. A stored 7 must neither fail nor cut seven digits away, but give
  // the same text as the default settings.
  damaged.swedishPrecision = 7;
  Lines a, b;
  ASSERT_EQ(FormatSwedishGrid(60 * kDegToRad, 15 * kDegToRad, a.line1, a.line2, Datum(kRt90),
                              damaged),
            1);
  ASSERT_EQ(FormatSwedishGrid(60 * kDegToRad, 15 * kDegToRad, b.line1, b.line2, Datum(kRt90), {}),
            1);
  EXPECT_STREQ(a.line1, b.line1);
  EXPECT_STREQ(a.line2, b.line2);
}

// Everything the shared entry tests need for one grid: its three functions, the member holding its
// precision, its datum and the position its builder falls back to. The start must be the builder's
// own, since the fallback test compares the two texts.
struct EntryGrid {
  const char* name;
  GridConverter format;
  GridEntryBuilder build;
  GridEntryParser parse;
  int32_t GridSettings::*precision;
  int16_t datum;
  double startLat, startLon;  // degrees
};

// The order matters, as a test below picks the German and French rows by index 5 and 6. The
// British start longitude is a hair west of Greenwich: it is given as -1e-8 radians divided into
// degrees, so that the later multiplication by kDegToRad restores it.
const EntryGrid kEntryGrids[] = {
    {"British", FormatOsgbGrid, BuildOsgbEntry, ParseOsgbEntry, &GridSettings::osgbPrecision,
     kGrb36, 51.5, -1e-8 / kDegToRad},
    {"Irish", FormatIrishGrid, BuildIrishEntry, ParseIrishEntry, &GridSettings::irishPrecision,
     kIreland, 53.5, -7.0},
    {"Swiss", FormatSwissGrid, BuildSwissEntry, ParseSwissEntry, &GridSettings::swissPrecision,
     66, 46.95, 7.4395},
    {"Swedish", FormatSwedishGrid, BuildSwedishEntry, ParseSwedishEntry,
     &GridSettings::swedishPrecision, kRt90, 65.0, 18.0},
    {"Finnish", FormatFinnishGrid, BuildFinnishEntry, ParseFinnishEntry,
     &GridSettings::finnishPrecision, 44, 61.0, 25.0},
    {"German", FormatGermanGrid, BuildGermanEntry, ParseGermanEntry,
     &GridSettings::germanPrecision, kPotsdam, 52.5, 12.0},  // zone 2
    {"French", FormatFrenchGrid, BuildFrenchEntry, ParseFrenchEntry,
     &GridSettings::frenchPrecision, kNtf, 49.0, 2.337229167},
};

// The zones fit the start positions in the table: German zone 2 is the strip around 12 E, where
// that row starts. Only the precision of the given grid is set; the other grids' members keep
// their defaults.
GridSettings EntrySettings(const EntryGrid& g, int p) {
  GridSettings s;
  s.germanZone = 2;
  s.frenchZone = 1;
  s.*g.precision = p;
  return s;
}

// Outside its grid a builder shows its start position; the masks have one
// letter per character, digits under n and capital letters under a.
TEST(NationalGridEntryTest, BuildersFallBackToTheStartPositionWithMatchingMasks) {
  for (const EntryGrid& g : kEntryGrids) {
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(std::string(g.name) + " precision " + std::to_string(p));
      const GridSettings s = EntrySettings(g, p);
      Lines expected;
      // Fatal, because without a valid start text the comparisons below would only test the
      // "unchanged" filler.
      ASSERT_EQ(g.format(g.startLat * kDegToRad, g.startLon * kDegToRad, expected.line1,
                         expected.line2, Datum(g.datum), s),
                1);
      // 80 S, 170 E lies outside all seven grids, which forces every builder into its fallback.
      double lat = -80.0 * kDegToRad, lon = 170.0 * kDegToRad;
      Lines t;
      char m1[kGridLineBytes], m2[kGridLineBytes];
      g.build(lat, lon, t.line1, t.line2, m1, m2, Datum(g.datum), s);
      // The fallback concerns the texts alone: the latitude passed in keeps its value although the
      // lines now show another place.
      EXPECT_EQ(lat, -80.0 * kDegToRad);
      EXPECT_STREQ(t.line1, expected.line1);
      EXPECT_STREQ(t.line2, expected.line2);
      // Text and mask are matched by index, so equal lengths are checked first and fatally;
      // otherwise the loop could read past the end of the shorter one.
      for (const auto& [text, mask] : {std::pair{t.line1, m1}, std::pair{t.line2, m2}}) {
        ASSERT_EQ(std::strlen(text), std::strlen(mask)) << text << " " << mask;
        for (size_t i = 0; i < std::strlen(mask); ++i) {
          if (mask[i] == 'n') {
            EXPECT_TRUE(std::isdigit(text[i])) << text << " " << mask;
          }
          if (mask[i] == 'a') {
            EXPECT_TRUE(std::isupper(text[i])) << text << " " << mask;
          }
          // No mask letter other than n, a and s may occur. For s nothing is asked of the
          // character in the text.
          EXPECT_TRUE(mask[i] == 'n' || mask[i] == 'a' || mask[i] == 's') << mask;
        }
      }
    }
  }
}

// A zone setting out of range cannot convert even the start position; the
// builder still writes a text in the grid's layout, which the parser refuses.
TEST(NationalGridEntryTest, InvalidZoneStillBuildsATextThatIsRefused) {
  // German and French are the two grids with a zone setting, so only they can meet a zone that
  // makes even the start position unusable.
  for (const EntryGrid& g : {kEntryGrids[5], kEntryGrids[6]}) {
    SCOPED_TRACE(g.name);
    GridSettings s;
    s.germanZone = 9;
    s.frenchZone = 9;
    double lat = 50 * kDegToRad, lon = 8 * kDegToRad;
    Lines t;
    char m1[kGridLineBytes], m2[kGridLineBytes];
    g.build(lat, lon, t.line1, t.line2, m1, m2, Datum(g.datum), s);
    EXPECT_EQ(std::strlen(t.line1), std::strlen(m1));
    EXPECT_EQ(std::strlen(t.line2), std::strlen(m2));
    // The built text is handed straight back with the same zone 9. Its refusal must leave the
    // latitude alone, just as the builder did.
    EXPECT_EQ(g.parse(lat, lon, t.line1, t.line2, Datum(g.datum), s), 0);
    EXPECT_EQ(lat, 50 * kDegToRad);
  }
}

TEST(NationalGridEntryTest, BritishLettersNVStartAtNorthing500000) {
  ProjPipeline proj(BritishProj());
  double lat = 0, lon = 0;
  // The second letter V is column 0, row 0 of its 500 km square, and N lies one row above S, the
  // square that holds the false origin. NV therefore starts at easting 0, northing 500000.
  ASSERT_EQ(ParseOsgbEntry(lat, lon, "NV", "00000 00000", Datum(kGrb36), {}), 1);
  // The reference takes the longitude first, while the parser returns the latitude first; swapping
  // them here would compare another place.
  PJ_COORD grid = proj.Forward(lon, lat);
  EXPECT_NEAR(grid.xy.x, 0.0, 0.01);
  EXPECT_NEAR(grid.xy.y, 500000.0, 0.01);
}

// One text pair a parser must reject. The defaults, zone 1 and metre precision, let most rows
// state nothing but the two lines, so a row that sets them does it for the refusal it tests.
struct Refusal {
  const char* name;
  GridEntryParser parse;
  const char* line1;
  const char* line2;
  int32_t zone = 1;
  int precision = 0;
};

TEST(NationalGridEntryTest, ParsersRefuseMalformedAndOutOfLimitTextsWithoutWriting) {
  // Rows past a limit miss a round number by one metre, such as Swiss easting 399999, to catch a
  // bound that is off by one. In the 100 m Swedish row, precision 2 asks for 7 - 2 = 5 digits:
  // "65000N" has them, but "1500E" has only four. Blanks are refused after a digit, or when they
  // fill a whole group.
  const Refusal cases[] = {
      {"British first letter A", ParseOsgbEntry, "AV", "00000 00000"},
      {"British first letter U", ParseOsgbEntry, "UV", "00000 00000"},
      {"British first letter Z", ParseOsgbEntry, "ZV", "00000 00000"},
      {"British second letter I", ParseOsgbEntry, "SI", "00000 00000"},
      {"British empty line 1", ParseOsgbEntry, "", "00000 00000"},
      {"British letter in digits", ParseOsgbEntry, "SV", "000x0 00000"},
      {"British short digits", ParseOsgbEntry, "SV", "00000 000"},
      {"British blank after a digit", ParseOsgbEntry, "SV", "0 001 00001"},
      {"British group of blanks", ParseOsgbEntry, "SV", "      00001"},
      {"British text too long", ParseOsgbEntry, "SV", "00000 000001"},
      {"Irish letter I", ParseIrishEntry, "II", "00000 00000"},
      {"Irish lower case", ParseIrishEntry, "In", "00000 00000"},
      {"Irish one character", ParseIrishEntry, "I", "00000 00000"},
      {"Irish short digits", ParseIrishEntry, "IN", "0000"},
      {"Swiss easting 399999", ParseSwissEntry, "399999E", "200000N"},
      {"Swiss northing 400001", ParseSwissEntry, "600000E", "400001N"},
      {"Swiss short", ParseSwissEntry, "60000E", "200000N"},
      {"Swiss minus", ParseSwissEntry, "-00000E", "200000N"},
      {"Swedish easting 1199999", ParseSwedishEntry, "1199999E", "6500000N"},
      {"Swedish easting 1900001", ParseSwedishEntry, "1900001E", "6500000N"},
      {"Swedish northing 7700001", ParseSwedishEntry, "1500000E", "7700001N"},
      {"Swedish northing 6099999", ParseSwedishEntry, "1500000E", "6099999N"},
      {"Swedish 100 m too short", ParseSwedishEntry, "1500E", "65000N", 1, 2},
      {"Finnish letters", ParseFinnishEntry, "3abcdefE", "6700000N"},
      {"Finnish short northing", ParseFinnishEntry, "3500000E", "670000"},
      {"German zone 5", ParseGermanEntry, "3 500000E", "5500000N", 5},
      {"German zone -1", ParseGermanEntry, "3 500000E", "5500000N", -1},
      {"German digit missing", ParseGermanEntry, "3 50000", "5500000N"},
      {"French zone 4", ParseFrenchEntry, "II  600000E", "200000N", 4},
      {"French letter", ParseFrenchEntry, "II  60000xE", "200000N"},
      {"French short label", ParseFrenchEntry, "II600000E", "200000N"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    GridSettings s;
    s.germanZone = s.frenchZone = c.zone;
    // Every precision gets the row's value, whichever one the parser under test reads.
    s.osgbPrecision = s.irishPrecision = s.swissPrecision = s.swedishPrecision =
        s.finnishPrecision = s.germanPrecision = s.frenchPrecision = c.precision;
    // Nonzero start values that binary floating point holds exactly, so the equality checks below
    // detect any write, including a reset to zero.
    double lat = 0.25, lon = -0.5;
    // One datum is enough for all grids here, since each row has to fail on its text or its zone.
    EXPECT_EQ(c.parse(lat, lon, c.line1, c.line2, Datum(kPotsdam), s), 0);
    EXPECT_EQ(lat, 0.25);
    EXPECT_EQ(lon, -0.5);
  }
}

// The edit field shows the leading zeros of a line that starts with digits
// as blanks; such a line means the same as the zero-filled one.
TEST(NationalGridEntryTest, ParsersReadLeadingZerosShownAsBlanks) {
  const struct {
    const char* name;
    GridEntryParser parse;
    int16_t datum;
    const char* line1;
    const char* zeros;
    const char* blanks;
  } cases[] = {
      {"British", ParseOsgbEntry, kGrb36, "SV", "00001 00001", "    1 00001"},
      {"Irish", ParseIrishEntry, kIreland, "IN", "00000 50000", "    0 50000"},
      {"Swiss", ParseSwissEntry, 66, "600000E", "012345N", " 12345N"},
      {"Finnish", ParseFinnishEntry, 44, "3500000E", "0700000N", " 700000N"},
      {"German", ParseGermanEntry, kPotsdam, "3 500000E", "0700000N", " 700000N"},
      {"French", ParseFrenchEntry, kNtf, "II  600000E", "012345N", " 12345N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GridSettings s;
    s.germanZone = s.frenchZone = 1;
    double a[2] = {}, b[2] = {};
    ASSERT_EQ(c.parse(a[0], a[1], c.line1, c.zeros, Datum(c.datum), s), 1);
    ASSERT_EQ(c.parse(b[0], b[1], c.line1, c.blanks, Datum(c.datum), s), 1);
    // Exact equality is right here: both spellings stand for the same number and go through the
    // same arithmetic, so not even the last bit may differ.
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
  }
}

TEST(NationalGridEntryTest, ParsersReadOnlyTheDigitsNotTheFixedCharacters) {
  // The Finnish "3", the German strip digit and the French label are fixed
  // by the masks; the zone comes from the setting.
  GridSettings s;
  s.germanZone = 1;
  double a[2], b[2];
  ASSERT_EQ(ParseGermanEntry(a[0], a[1], "3 500000E", "5540000N", Datum(kPotsdam), s), 1);
  // Strip digit 7 contradicts zone 1, yet the text must be accepted and mean the same place, so a
  // caller cannot change the zone by editing this digit.
  ASSERT_EQ(ParseGermanEntry(b[0], b[1], "7 500000E", "5540000N", Datum(kPotsdam), s), 1);
  EXPECT_EQ(a[0], b[0]);
  // Easting 500000 is the false easting and thus lies on the central meridian, 9 E for zone 1.
  // That gives a known longitude without a reference projection.
  EXPECT_NEAR(a[1], 9.0 * kDegToRad, 1e-12);
  ASSERT_EQ(ParseFinnishEntry(a[0], a[1], "3500000E", "6700000N", Datum(44), s), 1);
  ASSERT_EQ(ParseFinnishEntry(b[0], b[1], "x500000E", "6700000N", Datum(44), s), 1);
  EXPECT_EQ(a[0], b[0]);
  // After the fixed first character the Finnish easting is also 500000, which puts the point on
  // the central meridian at 27 E.
  EXPECT_NEAR(a[1], 27.0 * kDegToRad, 1e-12);
}

TEST(NationalGridEntryTest, SquareLettersAreLocatedInTheTable) {
  int column = -1, row = -1;
  // The letters fill a five by five table from the top left without I, while rows are counted from
  // the bottom. S is letter 18 of the 25, so it stands in the fourth line from the top, third
  // place: column 2, row 1. E closes the top line: column 4, row 4.
  ASSERT_EQ(LocateSquareLetter('S', column, row), 1);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 1);
  ASSERT_EQ(LocateSquareLetter('E', column, row), 1);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(LocateSquareLetter('I', column, row), 0);
  EXPECT_EQ(LocateSquareLetter('\0', column, row), 0);
  // Still the column found for E: a letter that is not in the table leaves the output as it was.
  EXPECT_EQ(column, 4);
}

}  // namespace
}  // namespace ostrel
