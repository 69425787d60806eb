// Positions in the entry fields of the edited position format: which grid
// and settings are used, untouched outputs for reserved grids, and parsing
// back with nothing written on failure.
#include "geodesy/entry/position_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/entry/grid_entry.h"
#include "geodesy/grids/grid_format.h"
#include "geodesy/grids/grid_types.h"
#include "geodesy/grids/user_grid_store.h"
#include "geodesy/grids/utm_mgrs.h"
#include "tests/geodesy/entry_texts.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kUnchanged;
using testing::T;

// Builds the two entry lines for a position from the stored settings, parses them back and
// compares them with the texts of the position pages or of the MGRS builder. The settings store is
// the shared input: a test writes grid type, datum, zone or precision there, and both the builder
// and the parser read it, so these must not change between building and parsing. Grid type, datum,
// zone and lettering come from the edited format, while the notation and the MGRS precision come
// from format 1 even when format 2 is edited. The builder takes latitude and longitude by
// reference and may move them, so most tests hand it copies.
struct EntryFields {
  // The fields start with recognisable old contents, so a test can tell a builder that wrote
  // nothing from one that wrote blanks.
  char text1[kGridLineBytes] = "old 1";
  char text2[kGridLineBytes] = "old 2";
  char mask1[kGridLineBytes] = "mask 1";
  char mask2[kGridLineBytes] = "mask 2";
  // A written position gives 2 lines in these tests, so 7 can only be the untouched start value.
  uint16_t lineCount = 7;
};

class PositionEntryTest : public ::testing::Test {
 protected:
  // The settings outlive a single test. Resetting them on both sides gives each test factory
  // values and leaves none of its own behind.
  void SetUp() override { ResetSettingsToFactory(); }
  void TearDown() override { ResetSettingsToFactory(); }
};

TEST_F(PositionEntryTest, FormatTwoUsesFormatOnesNotation) {
  // The two formats get different grids, so a builder that took the grid type from format 1 would
  // show UTM texts here.
  WriteSetting(setting::SecondaryGridType, grid_type::kLatLon);
  WriteSetting(setting::PrimaryGridType, grid_type::kUtm);
  // Notation 5 gives 45.50000*N, while format 2's own notation 0 would give 45*30.000N, so the
  // expected texts show which setting was read.
  WriteSetting(setting::PrimaryLatLonFormat, 5);
  WriteSetting(setting::SecondaryLatLonFormat, 0);
  EntryFields f;
  double lat = 45.5 * kDegToRad, lon = -7.25 * kDegToRad;
  BuildGridEntryFields(lat, lon, f.text1, f.text2, f.mask1, f.mask2, f.lineCount, kEntryFormat2);
  EXPECT_EQ(std::string(f.text1), T("45.50000*N"));
  EXPECT_EQ(std::string(f.text2), T("007.25000*W"));
  EXPECT_STREQ(f.mask1, "mnsnnnnnst");
  EXPECT_STREQ(f.mask2, "hnnsnnnnnst");
  EXPECT_EQ(f.lineCount, 2);
  double outLat = kUnchanged, outLon = kUnchanged;
  // The parser is given only the format number and must reach the same grid and notation as the
  // builder did; otherwise it would look for the wrong layout.
  ASSERT_EQ(ParseGridEntryFields(outLat, outLon, f.text1, f.text2, kEntryFormat2), 1);
  EXPECT_NEAR(outLat, lat, 1e-12);
  EXPECT_NEAR(outLon, lon, 1e-12);
}

TEST_F(PositionEntryTest, ReservedGridsLeaveEveryOutput) {
  for (int32_t grid : {3, 4, 7, 9, 11, 17, -1}) {
    for (int32_t format : {kEntryFormat1, kEntryFormat2}) {
      // Only the grid type of the format under test is written in each pass, since that is the one
      // the entry has to look at.
      WriteSetting(format == kEntryFormat1 ? setting::PrimaryGridType : setting::SecondaryGridType, grid);
      EntryFields f;
      double lat = 0.5, lon = 0.25;
      BuildGridEntryFields(lat, lon, f.text1, f.text2, f.mask1, f.mask2, f.lineCount, format);
      EXPECT_STREQ(f.text1, "old 1");
      EXPECT_STREQ(f.text2, "old 2");
      EXPECT_STREQ(f.mask1, "mask 1");
      EXPECT_STREQ(f.mask2, "mask 2");
      // The line count must stay as well, so a caller cannot take it as a sign that the lines were
      // filled.
      EXPECT_EQ(f.lineCount, 7);
      double outLat = kUnchanged, outLon = kUnchanged;
      // The second literal is split because a hexadecimal escape takes in as many hex digits as
      // follow, and E is one of them. N is not, so the first literal needs no split.
      EXPECT_EQ(ParseGridEntryFields(outLat, outLon, "00.00000\x0cN", "000.00000\x0c" "E", format), 0);
      EXPECT_EQ(outLat, kUnchanged);
      EXPECT_EQ(outLon, kUnchanged);
    }
  }
}

TEST_F(PositionEntryTest, LatLonNeedsBothLines) {
  // The notation is left at its factory value, which must be the one with thousandths of a minute
  // for the good pair at the end to be read.
  WriteSetting(setting::PrimaryGridType, grid_type::kLatLon);
  // In each pair only one line is at fault, and the other is well formed. The faults are a
  // longitude beyond 180, a latitude beyond 90, an empty line and a character that is no digit.
  const struct {
    const char* line1;
    const char* line2;
  } bad[] = {{"45*30.500N", "181*00.000E"}, {"91*00.000N", "001*00.000E"}, {"45*30.500N", ""},
             {"4?*30.500N", "001*00.000E"}};
  for (const auto& c : bad) {
    double lat = kUnchanged, lon = kUnchanged;
    EXPECT_EQ(ParseGridEntryFields(lat, lon, T(c.line1).c_str(), T(c.line2).c_str(), kEntryFormat1), 0)
        << c.line1 << " " << c.line2;
    // In the pairs with a good latitude line, this fails if the latitude is stored before the
    // longitude has been checked.
    EXPECT_EQ(lat, kUnchanged);
    EXPECT_EQ(lon, kUnchanged);
  }
  double lat = kUnchanged, lon = kUnchanged;
  // The blank in the hundreds place counts as zero, so the longitude is 99 degrees west.
  ASSERT_EQ(ParseGridEntryFields(lat, lon, T("45*30.500N").c_str(), T(" 99*00.000W").c_str(), kEntryFormat1), 1);
  EXPECT_NEAR(lat, (45 + 30.5 / 60) * kDegToRad, 1e-12);
  EXPECT_NEAR(lon, -99 * kDegToRad, 1e-12);
}

// With format 2 on MGRS, entry takes format 1's precision.
TEST_F(PositionEntryTest, MgrsEntryOfFormatTwoUsesFormatOnesPrecision) {
  WriteSetting(setting::SecondaryGridType, grid_type::kMgrs);
  // The two precisions must differ, or the test could not tell which one the entry used.
  WriteSetting(setting::PrimaryMgrsPrecision, 3);
  WriteSetting(setting::SecondaryMgrsPrecision, 0);
  double lat = 48.1 * kDegToRad, lon = 11.6 * kDegToRad;
  EntryFields f;
  BuildGridEntryFields(lat, lon, f.text1, f.text2, f.mask1, f.mask2, f.lineCount, kEntryFormat2);
  EXPECT_EQ(f.lineCount, 2);

  // The argument true asks for format 1's settings. The assertion below makes sure they carry the
  // precision just written, as the reference texts depend on it.
  GridSettings primary = ReadEntryGridSettings(true);
  ASSERT_EQ(primary.mgrsPrecision, 3);
  // The reference comes straight from the MGRS builder, bypassing the choice of format that is
  // being tested.
  EntryFields direct;
  double dLat = lat, dLon = lon;
  BuildMgrsEntry(dLat, dLon, direct.text1, direct.text2, direct.mask1, direct.mask2, ReadEntryDatum(true),
                 primary);
  EXPECT_STREQ(f.text1, direct.text1);
  EXPECT_STREQ(f.text2, direct.text2);
  EXPECT_STREQ(f.mask2, direct.mask2);

  GridSettings secondary = primary;
  secondary.mgrsPrecision = 0;
  BuildMgrsEntry(dLat, dLon, direct.text1, direct.text2, direct.mask1, direct.mask2, ReadEntryDatum(true),
                 secondary);
  // The second-line mask changes with the precision. Without this check, the matches above would
  // also hold for a builder that ignored the precision altogether.
  EXPECT_STRNE(f.mask2, direct.mask2);
}

// The MGRS and USNG builders may move a position outside their area to their
// start position; the caller's latitude and longitude follow.
TEST_F(PositionEntryTest, MgrsStartPositionIsWrittenBack) {
  for (int32_t grid : {grid_type::kMgrs, grid_type::kUsng}) {
    WriteSetting(setting::PrimaryGridType, grid);
    // The start latitude of 86 degrees lies north of the UTM grid limit, so the builder has to
    // replace it.
    double lat = 86.0 * kDegToRad, lon = 10.0 * kDegToRad;
    EntryFields f;
    BuildGridEntryFields(lat, lon, f.text1, f.text2, f.mask1, f.mask2, f.lineCount, kEntryFormat1);
    // The variable now holds the replaced latitude. A caller that kept its old copy would show
    // texts that no longer belong to its position.
    EXPECT_LT(lat, kUtmGridNorthLimit) << grid;
    EXPECT_EQ(f.lineCount, 2);
    double outLat = kUnchanged, outLon = kUnchanged;
    ASSERT_EQ(ParseGridEntryFields(outLat, outLon, f.text1, f.text2, kEntryFormat1), 1) << f.text1;
    // The comparison is with the moved position, not with 86 degrees. The tolerance is about 640 m
    // on the ground, which leaves room for the size of the square that the text names.
    EXPECT_NEAR(outLat, lat, 1e-4) << grid;
    EXPECT_NEAR(outLon, lon, 1e-4) << grid;
  }
}

// Each format's entry projects on its own datum's ellipsoid: the texts are
// those the position pages show for that format, and they read back to the
// same datum position.
TEST_F(PositionEntryTest, EachFormatEntersOnItsOwnDatum) {
  constexpr int16_t kWgs84 = 0, kNad27 = 1;
  WriteSetting(setting::PrimaryGridType, grid_type::kUtm);
  WriteSetting(setting::SecondaryGridType, grid_type::kUtm);
  const double lat = 45.0 * kDegToRad, lon = 16.0 * kDegToRad;
  // The two datums are also swapped between the formats, so a builder that always used one
  // format's datum, or always the same ellipsoid, fails in at least one pass.
  for (const auto& [primary, secondary] : {std::pair{kWgs84, kNad27}, std::pair{kNad27, kWgs84}}) {
    WriteSetting(setting::PrimaryDatum, primary);
    WriteSetting(setting::SecondaryDatum, secondary);
    for (int32_t format : {kEntryFormat1, kEntryFormat2}) {
      SCOPED_TRACE(std::to_string(primary) + " " + std::to_string(secondary) + " format " + std::to_string(format));
      // The builder may write to its position arguments, so it gets copies, and the page text and
      // the final comparison use the original point.
      double buildLat = lat, buildLon = lon;
      EntryFields f;
      BuildGridEntryFields(buildLat, buildLon, f.text1, f.text2, f.mask1, f.mask2, f.lineCount, format);
      char page1[kGridLineBytes] = {}, page2[kGridLineBytes] = {};
      uint16_t count = 0;
      // The position page goes through another function, with a selector in place of the entry
      // format, and serves as the reference for the entry texts.
      FormatPositionInGrid(lat, lon, grid_type::kUtm,
                           format == kEntryFormat1 ? kPrimaryFormatSelector : kSecondaryFormatSelector, page1, page2,
                           count);
      EXPECT_STREQ(f.text1, page1);
      EXPECT_STREQ(f.text2, page2);
      double outLat = kUnchanged, outLon = kUnchanged;
      ASSERT_EQ(ParseGridEntryFields(outLat, outLon, f.text1, f.text2, format), 1);
      EXPECT_NEAR(outLat, lat, 1e-7);  // within the metre
      EXPECT_NEAR(outLon, lon, 1e-7);
    }
    // The same datum position projects elsewhere on the other ellipsoid.
    EntryFields one, two;
    double lat1 = lat, lon1 = lon, lat2 = lat, lon2 = lon;
    BuildGridEntryFields(lat1, lon1, one.text1, one.text2, one.mask1, one.mask2, one.lineCount, kEntryFormat1);
    BuildGridEntryFields(lat2, lon2, two.text1, two.text2, two.mask1, two.mask2, two.lineCount, kEntryFormat2);
    // Only the second line is required to differ; the first may happen to agree on both
    // ellipsoids.
    EXPECT_STRNE(one.text2, two.text2);
  }
}

// Each format enters in its own zone, MGRS lettering and user grid, where
// the other format's would write the same point elsewhere: the texts are
// those of the position page of the edited format, and they read back to
// the point.
TEST_F(PositionEntryTest, EachFormatEntersInItsOwnZoneLetteringAndUserGrid) {
  constexpr int16_t kWgs84 = 0, kNad27 = 1, kEd50 = 23;
  // User grid 1: transverse Mercator on 16 E in metres; user grid 2: on 15 E
  // in feet with another false origin.
  UserGridRecord grid1{};
  std::snprintf(grid1.name, sizeof grid1.name, "GRID1");
  // Angles in a user grid record are in radians, like the positions.
  grid1.longitudeOfOrigin = 16.0 * kDegToRad;
  grid1.scaleFactor = 0.9999;
  grid1.unitToMetres = 1.0;
  grid1.falseEasting = 500000.0;
  // Copying the first grid keeps the remaining fields equal, so the two differ only in what is set
  // below.
  UserGridRecord grid2 = grid1;
  std::snprintf(grid2.name, sizeof grid2.name, "GRID2");
  grid2.longitudeOfOrigin = 15.0 * kDegToRad;
  grid2.scaleFactor = 0.9996;
  // This factor turns one grid unit into metres, so the second grid counts in feet.
  grid2.unitToMetres = testing::kFoot;
  grid2.falseEasting = 200000.0;
  grid2.falseNorthing = -4000000.0;
  // The second argument is the slot, counted from zero: user grid 1 goes to slot 0 and user grid 2
  // to slot 1.
  ASSERT_EQ(UserGridStore::Put(grid1, 0), 1);
  ASSERT_EQ(UserGridStore::Put(grid2, 1), 1);

  // Both formats get the same grid type in a row and differ in zone, style, datum or user grid.
  // The two MGRS rows keep NAD27 on both sides, so there only the style can change the text, and
  // the swapped values rule out a fixed choice. The German point at 10.5 E lies midway between the
  // two meridians.
  const struct {
    const char* name;
    int32_t grid;
    const Setting<int32_t>* primarySetting;  // null: the grid has no such setting
    const Setting<int32_t>* secondarySetting;
    int32_t primaryValue, secondaryValue;
    int16_t primaryDatum, secondaryDatum;
    double latDeg, lonDeg;
  } cases[] = {
      {"French II and III", grid_type::kFrench, &setting::PrimaryFrenchZone, &setting::SecondaryFrenchZone, 1, 2,
       kWgs84, kEd50, 46.0, 3.0},
      {"German 9E and 12E", grid_type::kGerman, &setting::PrimaryGermanZone, &setting::SecondaryGermanZone, 1, 2,
       kWgs84, kEd50, 50.0, 10.5},
      // NAD27 letters its rows the old way in style 0 only.
      {"MGRS styles 0 and 1", grid_type::kMgrs, &setting::PrimaryMgrsStyle, &setting::SecondaryMgrsStyle, 0, 1,
       kNad27, kNad27, 45.0, 16.0},
      {"MGRS styles 1 and 0", grid_type::kMgrs, &setting::PrimaryMgrsStyle, &setting::SecondaryMgrsStyle, 1, 0,
       kNad27, kNad27, 45.0, 16.0},
      {"user grids 1 and 2", grid_type::kUser, nullptr, nullptr, 0, 0, kWgs84, kEd50, 45.0, 16.0},
  };
  for (const auto& c : cases) {
    WriteSetting(setting::PrimaryGridType, c.grid);
    WriteSetting(setting::SecondaryGridType, c.grid);
    // The user grid row has no setting to write, so its two pointers are null and must not be
    // followed.
    if (c.primarySetting != nullptr) {
      WriteSetting(*c.primarySetting, c.primaryValue);
      WriteSetting(*c.secondarySetting, c.secondaryValue);
    }
    WriteSetting(setting::PrimaryDatum, c.primaryDatum);
    WriteSetting(setting::SecondaryDatum, c.secondaryDatum);
    const double lat = c.latDeg * kDegToRad, lon = c.lonDeg * kDegToRad;
    // Both formats' fields are kept beyond the inner loop so that they can be compared with each
    // other afterwards.
    EntryFields fields[2];
    for (int32_t format : {kEntryFormat1, kEntryFormat2}) {
      SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(format));
      // The index relies on the two entry formats being numbered 1 and 2.
      EntryFields& f = fields[format - 1];
      double buildLat = lat, buildLon = lon;
      BuildGridEntryFields(buildLat, buildLon, f.text1, f.text2, f.mask1, f.mask2, f.lineCount, format);
      char page1[kGridLineBytes] = {}, page2[kGridLineBytes] = {};
      uint16_t count = 0;
      const int16_t selector = format == kEntryFormat1 ? kPrimaryFormatSelector : kSecondaryFormatSelector;
      FormatPositionInGrid(lat, lon, c.grid, selector, page1, page2, count);
      EXPECT_STREQ(f.text1, page1) << "the position page's text";
      EXPECT_STREQ(f.text2, page2) << "the position page's text";
      double outLat = kUnchanged, outLon = kUnchanged;
      ASSERT_EQ(ParseGridEntryFields(outLat, outLon, f.text1, f.text2, format), 1);
      // The texts name a metre (or a foot) square around the point.
      EXPECT_LT(testing::kEarthRadius * std::hypot(outLat - lat, (outLon - lon) * std::cos(lat)), 1.5);
    }
    // If the two texts were equal, the comparisons with the position pages could not show that
    // each format used its own settings.
    EXPECT_STRNE(fields[0].text1, fields[1].text1) << c.name << ": the formats write the point differently";
  }
  UserGridStore::Validate(2, "");
}

TEST_F(PositionEntryTest, UtmRoundTripOnFormatOnesDatum) {
  WriteSetting(setting::PrimaryGridType, grid_type::kUtm);
  WriteSetting(setting::PrimaryDatum, int16_t{12});
  // A western longitude covers the other side of Greenwich from the UTM tests above; 118.4 W lies
  // in zone 11, which runs from 120 W to 114 W.
  const double lat = 33.9 * kDegToRad, lon = -118.4 * kDegToRad;
  double buildLat = lat, buildLon = lon;
  EntryFields f;
  BuildGridEntryFields(buildLat, buildLon, f.text1, f.text2, f.mask1, f.mask2, f.lineCount, kEntryFormat1);
  EXPECT_EQ(buildLat, lat);  // only MGRS writes back
  // Masks carry one letter per text character in UTM too, so the editor can step through both
  // together.
  EXPECT_EQ(std::strlen(f.mask1), std::strlen(f.text1));
  EXPECT_EQ(std::strlen(f.mask2), std::strlen(f.text2));
  double outLat = kUnchanged, outLon = kUnchanged;
  ASSERT_EQ(ParseGridEntryFields(outLat, outLon, f.text1, f.text2, kEntryFormat1), 1);
  // The tolerance is about 6 m on the ground, well above the rounding to whole metres.
  EXPECT_NEAR(outLat, lat, 1e-6);  // whole metres
  EXPECT_NEAR(outLon, lon, 1e-6);
}

}  // namespace
}  // namespace ostrel
