// The grid dispatcher (format selection, settings, failure names, reserved
// grids) and the latitude/longitude text of every notation.
#include "geodesy/grids/grid_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/utm_mgrs.h"
#include "tests/support/text_number.h"

namespace ostrel {
namespace {

constexpr int16_t kNad27 = 1;

// Besides the settings, the message table is global too. Clearing it afterwards keeps the texts
// installed by the cut-to-fit test out of the tests that expect the usual failure words.
class GridFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToFactory(); }
  void TearDown() override {
    ResetSettingsToFactory();
    FillUiMessages({});
  }
};

// The degree mark as the text holds it.
std::string Deg(const char* before, const char* after) {
  // The first operand has to be a std::string: adding a character to a plain char pointer would
  // move the pointer instead of appending the mark.
  return std::string(before) + kDegreeMark + after;
}

// The latitude flag selects both the width of the degrees, two digits or three, and the letter
// pair, N/S or E/W.
struct LatLonCase {
  int32_t notation;
  double degrees;
  bool latitude;
  std::string text;
};

TEST(LatLonTextTest, LayoutsRoundingAndHemispheres) {
  // Rounding comes before the split into fields: 59.9997 minutes at three decimals is 60.000, so
  // 10 degrees 59.9997 minutes must show as 11 degrees 00.000. The letter follows the sign of the
  // unrounded angle, which is why -1e-12 degrees reads as zero with a W.
  const LatLonCase cases[] = {
      {0, 0.0, true, Deg("00", "00.000N")},
      {0, 0.0, false, Deg("000", "00.000E")},
      {0, 45.0, true, Deg("45", "00.000N")},
      {0, 7.0, false, Deg("007", "00.000E")},
      {0, 10.0 + 59.9997 / 60.0, true, Deg("11", "00.000N")},  // carry into degrees
      {0, -33.5, true, Deg("33", "30.000S")},
      {5, -0.5, true, Deg("00.50000", "S")},
      {5, -179.999996, false, Deg("180.00000", "W")},
      {5, 12.345678, false, Deg("012.34568", "E")},
      {2, 51.99999999, true, Deg("52", "00'00N")},
      {2, -122.5, false, Deg("122", "30'00W")},
      {4, -122.5, false, Deg("122", "30.00W")},
      {4, 89.999999, true, Deg("90", "00.00N")},
      {6, 48.0 + 51.0 / 60.0 + 23.456 / 3600.0, true, Deg("48", "51'23.46N")},
      {6, -(2.0 + 20.0 / 60.0 + 59.996 / 3600.0), false, Deg("002", "21'00.00W")},
      {1, 45.5, true, Deg("45", "30.0000N")},  // entry notation: four decimals
      {3, 45.5, true, Deg("45", "30'00N")},    // shown like whole seconds
      {77, 45.5, true, Deg("45", "30'00N")},
      {0, -1e-12, false, Deg("000", "00.000W")},
  };
  for (const LatLonCase& c : cases) {
    char line[kGridLineBytes];
    // Filling the buffer with 'x' lets the loop below prove that the formatter zeroes the line up
    // to kGridLineBytes, and does not merely place one terminator after the text.
    std::memset(line, 'x', sizeof line);
    FormatLatLonText(c.degrees * kDegToRad, c.latitude, line, c.notation);
    EXPECT_EQ(std::string(line), c.text) << c.notation << " " << c.degrees;
    for (size_t i = c.text.size(); i < kGridLineBytes; ++i) EXPECT_EQ(line[i], '\0');
  }
}

TEST(LatLonTextTest, UnusableAnglesStillWriteATerminatedLine) {
  // NaN, infinities and huge angles have no meaningful digits, so only the shape is checked. Ten
  // characters is the length of the shortest longitude layout, as in 122 degrees 30'00W: three
  // digits, the mark, two digits, the quote, two digits and the letter.
  const double angles[] = {std::nan(""), INFINITY, -INFINITY, 1e12, -1e300};
  for (double angle : angles) {
    for (int32_t notation : {0, 2, 4, 5, 6}) {
      char line[kGridLineBytes];
      FormatLatLonText(angle, false, line, notation);
      EXPECT_LT(std::strlen(line), kGridLineBytes);
      EXPECT_GE(std::strlen(line), 10u);
    }
  }
}

// The value a text shows, read back by the test itself.
double ShownDegrees(const char* text, int32_t notation, bool latitude) {
  int degrees = 0, minutes = 0, seconds = 0, hundredths = 0;
  char fraction[8] = {};
  const std::string t(text);
  const size_t mark = t.find(kDegreeMark);
  // In notation 5 the mark comes after the decimals, so the whole degrees end at the point; in the
  // other notations they end at the mark.
  degrees = std::stoi(t.substr(0, notation == 5 ? t.find('.') : mark));
  double value = degrees;
  if (notation == 5) {
    // Takes the point and five decimals: a text starting 012.34568 gives 12 from the line above
    // and 0.34568 here.
    value += std::stod("0" + t.substr(t.find('.'), 6));
  } else if (notation == 0 || notation == 4) {
    // The decimals are kept as text so that two digits (notation 4) and three (notation 0) both
    // scale correctly: "05" must become 0.05, which an integer would lose. The width of 7 leaves
    // room for the terminator in the 8 bytes.
    std::sscanf(t.c_str() + mark + 1, "%2d.%7[0-9]", &minutes, fraction);
    value += (minutes + std::stod(std::string("0.") + fraction)) / 60.0;
  } else {
    // Notation 2 has no decimals; the scan then stops after the seconds and hundredths keeps its
    // initial 0.
    std::sscanf(t.c_str() + mark + 1, "%2d'%2d.%2d", &minutes, &seconds, &hundredths);
    value += minutes / 60.0 + (seconds + hundredths / 100.0) / 3600.0;
  }
  const char letter = t.back();
  const bool negative = latitude ? letter == 'S' : letter == 'W';
  // A shown 60 would mean that rounding did not carry into the next field, yet the summed value
  // would still be right. The comparison in the caller could not notice it, so it is checked here.
  EXPECT_LT(minutes, 60);
  EXPECT_LT(seconds, 60);
  return negative ? -value : value;
}

// Every text shows the angle rounded to its last digit: never more than half
// a step away.
TEST(LatLonTextTest, ShownValueIsTheAngleRoundedToTheLastDigit) {
  // The half step is half a unit of the last shown digit, in degrees. Notation 0 shows thousandths
  // of a minute, hence 0.0005 / 60; notation 2 shows whole seconds, hence 0.5 / 3600.
  struct Step {
    int32_t notation;
    double halfStepDegrees;
  } steps[] = {
      {0, 0.0005 / 60}, {4, 0.005 / 60}, {5, 0.000005}, {6, 0.005 / 3600}, {2, 0.5 / 3600}};
  // A fixed seed repeats the same angles on every run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (const Step& s : steps) {
    for (int i = 0; i < 400; ++i) {
      const bool latitude = i % 2 == 0;
      const double degrees = unit(random) * (latitude ? 90.0 : 180.0);
      char line[kGridLineBytes];
      FormatLatLonText(degrees * kDegToRad, latitude, line, s.notation);
      // The extra 1e-9 degrees absorbs floating-point error from the conversion to radians and
      // from reading the text back; an angle close to a rounding tie would otherwise fail.
      EXPECT_NEAR(ShownDegrees(line, s.notation, latitude), degrees, s.halfStepDegrees + 1e-9)
          << line;
    }
  }
}

TEST(LatLonTextTest, SplitDigits) {
  // The same carry as in the text table, seen in the separate fields: degrees go up to 11 while
  // minutes and decimals both return to 0.
  const AngleDigits d = SplitAngleDigits((10.0 + 59.9997 / 60.0) * kDegToRad, true, 0);
  EXPECT_EQ(d.degrees, 11);
  EXPECT_EQ(d.minutes, 0);
  EXPECT_EQ(d.decimals, 0);
  EXPECT_EQ(d.hemisphere, 'N');
  // The decimals are an integer counted in units of the last digit: 15.25 seconds in notation 6
  // gives seconds 15 and decimals 25. The fields of a negative angle stay positive, and only the
  // hemisphere letter carries the sign.
  const AngleDigits s = SplitAngleDigits(-(45.0 + 30.0 / 60.0 + 15.25 / 3600.0) * kDegToRad,
                                         false, 6);
  EXPECT_EQ(s.degrees, 45);
  EXPECT_EQ(s.minutes, 30);
  EXPECT_EQ(s.seconds, 15);
  EXPECT_EQ(s.decimals, 25);
  EXPECT_EQ(s.hemisphere, 'W');
}

TEST_F(GridFormatTest, ReservedGridsWriteNothing) {
  // Reserved numbers lie between the defined ones as well as beyond them, so a lookup has to cope
  // with gaps, negative values and both ends of the integer range.
  for (int32_t grid : {3, 4, 7, 9, 11, 17, -1, INT_MIN, INT_MAX}) {
    char line1[kGridLineBytes] = "keep 1";
    char line2[kGridLineBytes] = "keep 2";
    // A count of 7 is one that no successful call in these tests gives. Since a reserved grid
    // leaves lines and count alone, a caller must initialise them before the call.
    uint16_t count = 7;
    FormatPositionInGrid(0.5, 0.5, grid, kPrimaryFormatSelector, line1, line2, count);
    EXPECT_STREQ(line1, "keep 1") << grid;
    EXPECT_STREQ(line2, "keep 2") << grid;
    EXPECT_EQ(count, 7) << grid;
    EXPECT_EQ(FindGridConverter(grid), nullptr) << grid;
  }
}

TEST_F(GridFormatTest, SelectorChoosesTheFormatsNotation) {
  WriteSetting(setting::PrimaryLatLonFormat, lat_lon_notation::kMinutes3);
  WriteSetting(setting::SecondaryLatLonFormat, lat_lon_notation::kDegrees5);
  // Selectors 4 and 6 both take the second format's notation, while 0 and 5 behave like 3 and take
  // the first's. The same 45.5 degrees then reads either as degrees and minutes or as decimal
  // degrees, which shows the format that was used.
  struct Case {
    int16_t selector;
    std::string line1;
  } cases[] = {{3, Deg("45", "30.000N")}, {4, Deg("45.50000", "N")}, {6, Deg("45.50000", "N")},
               {0, Deg("45", "30.000N")}, {5, Deg("45", "30.000N")}};
  for (const Case& c : cases) {
    char line1[kGridLineBytes];
    char line2[kGridLineBytes];
    uint16_t count = 0;
    FormatPositionInGrid(45.5 * kDegToRad, -7.25 * kDegToRad, grid_type::kLatLon, c.selector,
                         line1, line2, count);
    EXPECT_EQ(std::string(line1), c.line1) << c.selector;
    EXPECT_EQ(count, 2);
  }
}

TEST_F(GridFormatTest, ConvertersUseTheFormatsDatumAndSettings) {
  WriteSetting(setting::PrimaryDatum, kNad27);
  WriteSetting(setting::SecondaryDatum, kWgs84DatumIndex);
  WriteSetting(setting::PrimaryMgrsPrecision, 0);
  WriteSetting(setting::SecondaryMgrsPrecision, 3);
  const double lat = 40.7 * kDegToRad;
  const double lon = -74.0 * kDegToRad;
  DatumRecord nad27{};
  GetDatum(nad27, 1, kNad27);
  char expected1[kGridLineBytes], expected2[kGridLineBytes];
  // The expected lines come from calling the converter directly with the NAD 27 record, so the
  // dispatcher is checked for passing on the right datum and not for the projection itself.
  ASSERT_EQ(FormatUtm(lat, lon, expected1, expected2, nad27, GridSettings{}), 1);
  char line1[kGridLineBytes], line2[kGridLineBytes];
  uint16_t count = 0;
  FormatPositionInGrid(lat, lon, grid_type::kUtm, kPrimaryFormatSelector, line1, line2, count);
  EXPECT_STREQ(line1, expected1);
  EXPECT_STREQ(line2, expected2);
  FormatPositionInGrid(lat, lon, grid_type::kUtm, kSecondaryFormatSelector, line1, line2, count);
  EXPECT_STRNE(line2, expected2);  // WGS 84 northing differs by some 200 m
  FormatPositionInGrid(lat, lon, grid_type::kMgrs, kPrimaryFormatSelector, line1, line2, count);
  // Precision 0 gives two groups of five digits and a blank, 11 characters; precision 3, used for
  // the second format below, leaves two digits per group.
  EXPECT_EQ(std::strlen(line2), 11u);
  // USNG is driven by the MGRS precision setting: the 3 stored for the second format is what
  // shortens the groups to "84 05".
  FormatPositionInGrid(lat, lon, grid_type::kUsng, kSecondaryFormatSelector, line1, line2, count);
  EXPECT_STREQ(line1, "18TWL");
  EXPECT_STREQ(line2, "84 05");
}

TEST_F(GridFormatTest, FailureShowsInvalidAndTheGridsName) {
  // The points lie outside what each grid covers: UTM and MGRS end at 84 N and 80 S, and latitude
  // 0, longitude 0 is far from the national grids' countries.
  struct Case {
    int32_t grid;
    double latDeg, lonDeg;
    const char* name;
  } cases[] = {
      {grid_type::kUtm, 85.0, 10.0, "UTM"},
      {grid_type::kMgrs, 85.0, 10.0, "MGRS"},
      {grid_type::kUsng, 85.0, 10.0, "USNG"},
      {grid_type::kUsng, -81.0, 10.0, "USNG"},
      {grid_type::kOsgb, 0.0, 0.0, "OSGB Grid"},
      {grid_type::kIrish, 0.0, 0.0, "Irish Grid"},
      {grid_type::kSwiss, 0.0, 0.0, "Swiss Grid"},
      {grid_type::kSwedish, 0.0, 0.0, "Swedish Grid"},
      {grid_type::kFinnish, 0.0, 0.0, "Finnish Grid"},
      {grid_type::kGerman, 0.0, 0.0, "German Grid"},
      {grid_type::kFrench, 0.0, 0.0, "French Grid"},
  };
  for (const Case& c : cases) {
    // Both lines start with old text because a failure, unlike a reserved grid, must overwrite
    // them and still report two lines.
    char line1[kGridLineBytes] = "old";
    char line2[kGridLineBytes] = "old";
    uint16_t count = 0;
    FormatPositionInGrid(c.latDeg * kDegToRad, c.lonDeg * kDegToRad, c.grid,
                         kSecondaryFormatSelector, line1, line2, count);
    EXPECT_STREQ(line1, "Invalid") << c.grid;
    EXPECT_STREQ(line2, c.name) << c.grid;
    EXPECT_EQ(count, 2) << c.grid;
  }
  // The user grid is checked by its message number alone, without being formatted.
  // Latitude/longitude has no failure name, so its optional is empty.
  EXPECT_EQ(GridFailureNameMessage(grid_type::kUser), testing::TextNumber(73));
  EXPECT_FALSE(GridFailureNameMessage(grid_type::kLatLon).has_value());
}

// A translated failure text longer than a line is cut to fit its buffer.
TEST_F(GridFormatTest, LongFailureTextIsCutToTheLine) {
  std::vector<const char*> texts(kUiMessageCount, nullptr);
  texts[4] = "An invalid position text far longer than a line";
  FillUiMessages(texts);
  // Four spare bytes filled with 'x' follow the real line length, so writing even one byte too
  // many shows up at index kGridLineBytes.
  char line1[kGridLineBytes + 4];
  std::memset(line1, 'x', sizeof line1);
  char line2[kGridLineBytes];
  uint16_t count = 0;
  FormatPositionInGrid(88.0 * kDegToRad, 0.0, grid_type::kUtm, kPrimaryFormatSelector, line1,
                       line2, count);
  // Of the long text, kGridLineBytes - 1 characters remain, as the last byte of the line belongs
  // to the terminator.
  EXPECT_EQ(std::string(line1), std::string(texts[4], kGridLineBytes - 1));
  EXPECT_EQ(line1[kGridLineBytes], 'x');
}

TEST_F(GridFormatTest, FormatSettingsAreReadPerFormat) {
  // Each row ties the two stored settings to the member that must receive them; the member pointer
  // lets one loop check all the rows.
  struct Field {
    Setting<int32_t> primary, secondary;
    int32_t GridSettings::*member;
  } fields[] = {
      {setting::PrimaryLatLonFormat, setting::SecondaryLatLonFormat, &GridSettings::notation},
      {setting::PrimaryFrenchZone, setting::SecondaryFrenchZone, &GridSettings::frenchZone},
      {setting::PrimaryFrenchPrecision, setting::SecondaryFrenchPrecision,
       &GridSettings::frenchPrecision},
      {setting::PrimaryOsgbPrecision, setting::SecondaryOsgbPrecision,
       &GridSettings::osgbPrecision},
      {setting::PrimaryIrishPrecision, setting::SecondaryIrishPrecision,
       &GridSettings::irishPrecision},
      {setting::PrimarySwissPrecision, setting::SecondarySwissPrecision,
       &GridSettings::swissPrecision},
      {setting::PrimarySwedishPrecision, setting::SecondarySwedishPrecision,
       &GridSettings::swedishPrecision},
      {setting::PrimaryFinnishPrecision, setting::SecondaryFinnishPrecision,
       &GridSettings::finnishPrecision},
      {setting::PrimaryGermanZone, setting::SecondaryGermanZone, &GridSettings::germanZone},
      {setting::PrimaryGermanPrecision, setting::SecondaryGermanPrecision,
       &GridSettings::germanPrecision},
      {setting::PrimaryMgrsPrecision, setting::SecondaryMgrsPrecision,
       &GridSettings::mgrsPrecision},
      {setting::PrimaryMgrsStyle, setting::SecondaryMgrsStyle, &GridSettings::mgrsStyle},
  };
  // Every setting gets its own number: the twelve rows use 100 to 111 for the first format and 150
  // to 161 for the second. Mixing up two fields or the two formats therefore fails. Such numbers
  // are no real zones or precisions, so the reader has to pass stored values on unclamped, and
  // range checks belong to the code that uses them.
  int32_t value = 100;
  for (const Field& f : fields) {
    WriteSetting(f.primary, value);
    WriteSetting(f.secondary, value + 50);
    ++value;
  }
  WriteSetting(setting::UtmHemisphere, 1);
  const GridSettings primary = ReadFormatGridSettings(false);
  const GridSettings secondary = ReadFormatGridSettings(true);
  // The second loop must run through the rows in the same order from the same start, since the
  // expected value is counted again and not stored.
  value = 100;
  for (const Field& f : fields) {
    EXPECT_EQ(primary.*f.member, value);
    EXPECT_EQ(secondary.*f.member, value + 50);
    ++value;
  }
  // The user grid index is not among the written settings; it follows from the format asked for, 0
  // for the first and 1 for the second.
  EXPECT_EQ(primary.userGridIndex, 0);
  EXPECT_EQ(secondary.userGridIndex, 1);
  EXPECT_EQ(primary.utmHemisphere, 1);
}

}  // namespace
}  // namespace ostrel
