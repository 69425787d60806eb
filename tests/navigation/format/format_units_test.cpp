/*
 * Checks the building blocks that turn numbers into display text: fixed-width numbers, the unit
 * tables, distances, bearings, elevations and date-time fields. Bearings, elevations and times
 * depend on stored settings, so those tests use a fixture that resets the navigation world and
 * then write the settings they need. The number formatter and the tables are checked without it.
 * Many cases sit where rounding, wrapping or a full field changes the text, because a display
 * field must keep its width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/settings/settings_store.h"
#include "frame/base/gps_time.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "frame/base/unit_format_number.h"
#include "navigation/format/unit_format_tables.h"
#include "frame/time/unit_format_time.h"
#include "tests/navigation/nav_test_support.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kEarthRadius;
using testing::kPi;
using testing::Radians;

std::string Fixed(double value, const char* code) {
  char out[kMaxFixedWidth + 1] = {};
  // The returned count sets the length, because the formatter adds no terminator.
  const int n = FormatFixedNumber(value, code, out);
  return std::string(out, n);
}

std::string WithGlyph(const std::string& digits, char code) { return digits + std::string(1, code); }

class FormatUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override { nav_test::ResetNavigationWorld(); }
};

// The code gives the total width, counting sign and point, then the decimals; a leading 0 pads
// with zeros and + shows the sign. Rounding comes before the fit: 9.996 in 4.2 becomes 10.00, one
// character too long, so a star replaces the lost front and leaves *.00. A value that rounds to
// zero loses its minus, and NaN prints as 0.
TEST(FormatFixedNumberTest, TableOfValuesAndCodes) {
  struct Case {
    double value;
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {-0.5, "4.1", "-0.5"},  {5, "3", "  5"},         {-5, "3", " -5"},        {7, "03", "007"},
      {12345, "4", "*345"},   {9.994, "4.2", "9.99"},  {9.996, "4.2", "*.00"},  {-0.3, "3", "  0"},
      {0.0, "4.1", " 0.0"},   {12.34, "%6.2", " 12.34"}, {5, "+3", " +5"},      {-7, "03", "-07"},
      {7, "+03", "+07"},      {99.96, "4.1", "*0.0"},  {123, "3", "123"},       {1234567, "3", "*67"},
      {0.05, "4.1", " 0.1"},  {2.5, "1", "3"},         {359.996, "6.2", "360.00"}, {1e30, "4", "*000"},
      {std::nan(""), "3", "  0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fixed(c.value, c.code), c.text) << c.value << " " << c.code;
}

TEST(FormatFixedNumberTest, IntegerOverflowKeepsLastDigits) {
  char out[8] = {};
  FormatFixedInteger(42, 4, out);
  EXPECT_EQ(std::string(out, 4), "0042");
  FormatFixedInteger(98765, 3, out);
  EXPECT_EQ(std::string(out, 3), "*65");
  FormatFixedInteger(5, 1, out);
  EXPECT_EQ(std::string(out, 1), "5");
  // With a single column the star takes the only place and no digit is left.
  FormatFixedInteger(10, 1, out);
  EXPECT_EQ(std::string(out, 1), "*");
}

TEST(FormatFixedNumberTest, WritesExactlyTheWidth) {
  char out[12];
  // Filled with x to show that the byte after the width stays untouched, so callers must terminate
  // the text themselves.
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(FormatFixedNumber(1.5, "6.2", out), 6);
  EXPECT_EQ(out[6], 'x');
}

TEST(UnitTablesTest, RowsHoldTheUnitFactorsAndGlyphs) {
  EXPECT_FLOAT_EQ(DistanceUnitTable[0].bigFactor, 0.000539957f);
  EXPECT_FLOAT_EQ(DistanceUnitTable[4].smallFactor, 3.2808332f);
  EXPECT_EQ(DistanceUnitTable[0].smallGlyph[0], 18);
  EXPECT_EQ(DistanceUnitTable[2].bigGlyph[0], 3);
  // One glyph per row: a new speed unit needs an entry here too, or the loop reads past the array.
  const char glyphs[] = {5, 4, 6, 4};
  for (int u = 0; u < kSpeedUnitRows; ++u) EXPECT_EQ(SpeedUnitTable[u].glyph[0], glyphs[u]) << u;
  // The factor turns metres into the big unit, still per second; 3600 makes it per hour, so 1 m/s
  // is 3.6 km/h.
  EXPECT_FLOAT_EQ(SpeedUnitTable[2].factor * 3600.0f, 3.6f);
  // A damaged setting falls back to the factory row.
  EXPECT_EQ(&DistanceUnitRowAt(7), &DistanceUnitTable[1]);
  EXPECT_EQ(&SpeedUnitRowAt(-1), &SpeedUnitTable[1]);
}

// Small values use the row's small unit: in row 2, 50 m stays in metres but 150 m becomes 0.15 km.
// In row 0, 500 m is 547 yards. Very large values are not cut here, as 20000 km shows five digits.
TEST_F(FormatUnitsTest, DistanceValuePerUnitRow) {
  struct Case {
    int row;
    float metres;
    std::string text;
  };
  const Case cases[] = {
      {2, 50, WithGlyph("50", glyph::kMetres)},       {2, 150, WithGlyph("0.15", glyph::kKilometres)},
      {2, 5, WithGlyph("5", glyph::kMetres)},         {2, 12000, WithGlyph("12.0", glyph::kKilometres)},
      {2, 5e6, WithGlyph("5000", glyph::kKilometres)}, {2, 2e7, WithGlyph("20000", glyph::kKilometres)},
      {1, 100, WithGlyph("328", glyph::kFeet)},       {1, 1609.344f, WithGlyph("1.00", glyph::kMiles)},
      {0, 500, WithGlyph("547", glyph::kYards)},      {0, 1852, WithGlyph("1.00", glyph::kNauticalMiles)},
      {3, 900, WithGlyph("984", glyph::kYards)},  {4, 100, WithGlyph("328", glyph::kFeet)},
  };
  for (const Case& c : cases) {
    char out[kFieldTextSize] = {};
    FormatDistanceValue(c.metres, c.row, out);
    EXPECT_EQ(std::string(out), c.text) << c.row << " " << c.metres;
  }
}

TEST(FormatMagnitudeTest, CodeBySize) {
  // Decimals shrink as the value grows, two for 1.234, one for 55.56 and none for 123.4, and
  // 123456 is held at 9999.
  const std::pair<float, const char*> cases[] = {
      {1.234f, "1.23"}, {55.56f, "55.6"}, {123.4f, "123"}, {5000, "5000"}, {123456, "9999"}};
  for (auto [value, text] : cases) {
    char out[kFieldTextSize] = {};
    FormatMagnitude(value, out);
    EXPECT_STREQ(out, text) << value;
  }
}

TEST_F(FormatUnitsTest, BearingInDegreesAndMils) {
  constexpr float kTwoPi = 2.0f * float(kPi);
  char out[kFieldTextSize] = {};
  // A hair below zero wraps to 359.994 degrees and rounds to 360, which has to be shown as 000.
  // The largest float below a full circle takes the same path, in degrees and in mils.
  FormatBearing(out, 0, -0.0001f, 0);
  EXPECT_EQ(std::string(out), WithGlyph("000", glyph::kDegreesTrue));
  FormatBearing(out, 0, std::nextafter(kTwoPi, 0.0f), 0);
  EXPECT_EQ(std::string(out), WithGlyph("000", glyph::kDegreesTrue));
  FormatBearing(out, 0, float(kPi) / 2, 0);
  EXPECT_EQ(std::string(out), WithGlyph("090", glyph::kDegreesTrue));
  // Magnetic: an east variation of 10 degrees is subtracted.
  const float tenDegrees = float(Radians(10));
  FormatBearing(out, tenDegrees, float(kPi) / 2, kNorthMagnetic);
  EXPECT_EQ(std::string(out), WithGlyph("080", glyph::kDegreesMagnetic));
  WriteSetting(setting::BearingUnit, kBearingUnitMils);
  FormatBearing(out, 0, std::nextafter(kTwoPi, 0.0f), 0);
  EXPECT_EQ(std::string(out), WithGlyph("0000", glyph::kMilsTrue));
  // The variation is 0 here, so the magnetic reference changes only the glyph.
  FormatBearing(out, 0, float(kPi), kNorthMagnetic);
  EXPECT_EQ(std::string(out), WithGlyph("3200", glyph::kMilsMagnetic));
}

TEST_F(FormatUnitsTest, PreciseBearingAndNoBearing) {
  char out[kFieldTextSize];
  std::memset(out, 'x', sizeof out);
  FormatBearingPrecise(out, 0, float(kPi) / 4, 0);
  EXPECT_EQ(std::string(out), WithGlyph(" 45.00", glyph::kDegreesTrue));
  EXPECT_EQ(out[kFieldTextSize - 1], 0);
  FormatNoBearing(out);
  EXPECT_EQ(std::string(out), WithGlyph("- - -", glyph::kDegreesTrue));
  WriteSetting(setting::NorthReference, kNorthMagnetic);
  WriteSetting(setting::BearingUnit, kBearingUnitMils);
  // Takes no reference or unit as an argument, so both must come from the settings just written.
  FormatNoBearing(out);
  EXPECT_EQ(std::string(out), WithGlyph("----", glyph::kMilsMagnetic));
  // The reference passed in decides, not the setting: the glyph is for true north although the
  // setting is magnetic.
  FormatBearingPrecise(out, 0, float(kPi), 0);
  EXPECT_EQ(std::string(out), WithGlyph("3200.00", glyph::kMilsTrue));
}

TEST_F(FormatUnitsTest, BearingDistanceBetweenPositions) {
  WriteSetting(setting::DistanceUnits, 2);
  const double a[2] = {0.8, 0.1};
  const double b[2] = {0.8 + 1000.0 / kEarthRadius, 0.1};  // 1 km north
  // Far around the globe from a, roughly 14700 km on a sphere; the distance text for it is the
  // same 0000.00 as for two equal points.
  const double far[2] = {-0.8, 2.0};
  char out[kFieldTextSize] = {};
  // The first argument selects distance (0) or bearing (1). A zero distance is filled with zeros,
  // while real ones are padded with spaces.
  FormatBearingDistance(0, a, a, out);
  EXPECT_EQ(std::string(out), WithGlyph("0000.00", glyph::kKilometres));
  FormatBearingDistance(0, a, b, out);
  EXPECT_EQ(std::string(out), WithGlyph("   1.00", glyph::kKilometres));
  FormatBearingDistance(1, a, a, out);
  EXPECT_EQ(std::string(out), WithGlyph("  0.00", glyph::kDegreesTrue));
  FormatBearingDistance(1, a, b, out);
  EXPECT_EQ(std::string(out), WithGlyph("  0.00", glyph::kDegreesTrue));
  FormatBearingDistance(0, a, far, out);
  EXPECT_EQ(std::string(out), WithGlyph("0000.00", glyph::kKilometres));
  const double near[2] = {0.8 + 50.0 / kEarthRadius, 0.1};
  FormatBearingDistance(0, a, near, out);
  EXPECT_EQ(std::string(out), WithGlyph("  50.00", glyph::kMetres));
}

TEST_F(FormatUnitsTest, ElevationPerUnitSetting) {
  struct Case {
    int32_t units;
    float metres;
    std::string text;
    std::string entry;
  };
  // Halves round away from zero, so -12.5 gives -13. The entry form keeps the sign in the first
  // column and the digits right-aligned after it, where the display form puts the sign next to the
  // digits.
  const Case cases[] = {
      {0, 123.5f, WithGlyph("   124", glyph::kMetres), WithGlyph("   124", glyph::kMetres)},
      {0, -12.5f, WithGlyph("   -13", glyph::kMetres), WithGlyph("-   13", glyph::kMetres)},
      {1, 100, WithGlyph("   328", glyph::kFeet), WithGlyph("   328", glyph::kFeet)},
      {2, 1000, WithGlyph("  3281", glyph::kFeet), WithGlyph("  3281", glyph::kFeet)},
  };
  for (const Case& c : cases) {
    WriteSetting(setting::ElevationUnits, c.units);
    char out[kFieldTextSize] = {};
    char mask[10] = {};
    FormatElevation(c.metres, out);
    EXPECT_EQ(std::string(out), c.text) << c.units << " " << c.metres;
    FormatElevationEntry(c.metres, out, mask);
    EXPECT_EQ(std::string(out), c.entry) << c.units << " " << c.metres;
    EXPECT_STREQ(mask, "tnnnnnsss");
  }
  // No height known: dashes and the unit.
  for (const float none : {NAN, INFINITY}) {
    WriteSetting(setting::ElevationUnits, int32_t{1});
    char out[kFieldTextSize] = {};
    FormatElevation(none, out);
    EXPECT_EQ(std::string(out), WithGlyph("- - - -", glyph::kFeet));
  }
}

TEST_F(FormatUnitsTest, ElevationEntryRange) {
  WriteSetting(setting::ElevationUnits, 0);
  float e = 7.0f;
  EXPECT_EQ(ParseElevationEntry(e, "-00200"), 1);
  EXPECT_FLOAT_EQ(e, -200.0f);
  EXPECT_EQ(ParseElevationEntry(e, "-00201"), 0);
  // A refused entry leaves the old value alone; -200 m is still accepted and -201 m is not.
  EXPECT_FLOAT_EQ(e, -200.0f);
  EXPECT_EQ(ParseElevationEntry(e, ""), 0);
  WriteSetting(setting::ElevationUnits, 1);
  EXPECT_EQ(ParseElevationEntry(e, " 60000"), 1);
  // Setting 1 uses 0.3048 m to the foot, so 60000 ft is 18288 m. Setting 2 uses the slightly
  // longer US survey foot, which makes 10000 ft 3048.006 m.
  EXPECT_NEAR(e, 18288.0f, 0.01f);
  WriteSetting(setting::ElevationUnits, 2);
  EXPECT_EQ(ParseElevationEntry(e, " 10000"), 1);
  EXPECT_NEAR(e, 3048.006f, 0.01f);
}

TEST_F(FormatUnitsTest, DateTimeFieldsTwelveHourAndUtc) {
  int16_t week = 0;
  double seconds = 0;
  // 2024-12-13 00:30:00 local (offset +1 h) is 23:30:00 UTC the day before.
  CalendarToGpsTime(2024, 12, 12, 23, 30, 18.0, week, seconds);  // UTC + 18 leap seconds
  WriteSetting(setting::LocalTimeOffset, int32_t{3600});
  WriteSetting(setting::TimeFormat, int32_t{1});
  char fields[kTimeFieldsLength];
  FormatDateTimeFields(week, seconds, fields);
  // Six digits of time, two characters of suffix and seven of date, without separators. Half past
  // midnight is written as 12 in the 12-hour format, and the local offset moves the date on to the
  // 13th.
  EXPECT_EQ(std::string(fields, kTimeFieldsLength), "123000AM13DEC24");
  WriteSetting(setting::TimeFormat, int32_t{2});
  FormatDateTimeFields(week, seconds, fields);
  // The UTC format ignores the local offset, so the date falls back to the 12th.
  EXPECT_EQ(std::string(fields, kTimeFieldsLength), "233000U 12DEC24");
  WriteSetting(setting::TimeFormat, int32_t{0});
  FormatGpsDateTimeFields(week, seconds, fields);
  // GPS time keeps its 18 s lead over UTC and takes no local offset.
  EXPECT_EQ(std::string(fields, kTimeFieldsLength), "233018  12DEC24");
  WriteSetting(setting::TimeFormat, int32_t{1});
  // 14 hours later is 13:30:18 on the next day, so the hour becomes 01 with PM.
  FormatGpsDateTimeFields(week, seconds + 3600 * 14, fields);
  EXPECT_EQ(std::string(fields, kTimeFieldsLength), "013018PM13DEC24");
}

}  // namespace
}  // namespace ostrel
