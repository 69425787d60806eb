// Latitude/longitude entry: masks, the texts read back in every notation,
// malformed texts, the origin entry's own seconds layout, and round trips
// through the builder.
#include "geodesy/entry/lat_lon_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frame/language/ui_messages.h"
#include "geodesy/datums/geodesy_constants.h"
#include "tests/geodesy/entry_texts.h"

namespace ostrel {
namespace {

using testing::kUnchanged;
using testing::T;

// Feeds texts and notations to the latitude and longitude readers and checks the angle in radians
// that comes back, then runs the builders and reads their own texts again. A parse returns 1 and
// writes the angle, or returns 0 and leaves it alone, which the tests see by presetting a marker
// value. The text, the mask and the parser must agree on one layout per notation, so the expected
// strings here fix that layout character by character. One test also swaps the message table that
// the builder and parser share, and must put it back before it can stop.
struct ParseCase {
  int32_t notation;
  int16_t which;
  const char* text;
  double degrees;
};

TEST(LatLonEntryTest, ReadsEveryNotation) {
  // The expected degrees are signed, south and west negative. Notation 99 stands for an unknown
  // number and is read in the whole-seconds layout of notations 2 and 3. A blank counts as zero as
  // long as no digit of its group came before it, so the decimals "  5" give 0.005 minutes.
  const ParseCase cases[] = {
      {0, kLatitudeEntry, "45*30.500N", 45.0 + 30.5 / 60},
      {0, kLongitudeEntry, "007*30.500E", 7.0 + 30.5 / 60},
      {0, kLongitudeEntry, "123*45.678W", -(123.0 + 45.678 / 60)},
      {1, kLatitudeEntry, "12*34.5678S", -(12.0 + 34.5678 / 60)},
      {2, kLatitudeEntry, "12*34'56N", 12.0 + 34.0 / 60 + 56.0 / 3600},
      {3, kLongitudeEntry, "112*34'56W", -(112.0 + 34.0 / 60 + 56.0 / 3600)},
      {4, kLatitudeEntry, "89*59.99N", 89.0 + 59.99 / 60},
      {5, kLatitudeEntry, "00.50000*S", -0.5},
      {5, kLongitudeEntry, "179.99999*E", 179.99999},
      {6, kLatitudeEntry, "12*34'56.78N", 12.0 + 34.0 / 60 + 56.78 / 3600},
      {6, kLongitudeEntry, "100*00'00.01W", -(100.0 + 0.01 / 3600)},
      {99, kLatitudeEntry, "01*02'03N", 1.0 + 2.0 / 60 + 3.0 / 3600},
      // The edit field hides leading zeros as blanks.
      {0, kLongitudeEntry, " 99*59.999E", 99.0 + 59.999 / 60},
      {0, kLongitudeEntry, "  7* 0.  5E", 7.0 + 0.005 / 60},
      {0, kLatitudeEntry, "90*00.000S", -90.0},
      {0, kLongitudeEntry, "180*00.000W", -180.0},
  };
  for (const ParseCase& c : cases) {
    double angle = kUnchanged;
    // The parse is asserted, since after a refusal the angle would still be the marker and the
    // comparison below would say nothing useful.
    ASSERT_EQ(ParseLatLonGridEntry(c.which, angle, T(c.text).c_str(), c.notation), 1) << c.text;
    EXPECT_NEAR(angle, c.degrees * kDegToRad, 1e-12) << c.text;
  }
}

// The last character decides only the sign: a letter that is neither the south nor the west letter
// of its own axis is accepted and reads as positive, so W on a latitude does not negate it.
TEST(LatLonEntryTest, OnlyTheSouthAndWestLettersNegate) {
  for (char letter : {'N', 'E', 'W', 'x', ' '}) {
    std::string text = T("45*30.500N");
    // Index 9 is the hemisphere letter of the ten-character latitude text, so the digits stay the
    // same in each pass.
    text[9] = letter;
    // Starting from zero lets the check for a positive angle catch an unwritten result as well as
    // a negated one.
    double angle = 0;
    ASSERT_EQ(ParseLatLonGridEntry(kLatitudeEntry, angle, text.c_str(), 0), 1) << letter;
    EXPECT_GT(angle, 0) << letter;
  }
  double angle = 0;
  ASSERT_EQ(ParseLatLonGridEntry(kLongitudeEntry, angle, T("045*30.500S").c_str(), 0), 1);
  EXPECT_GT(angle, 0);  // S is no longitude letter
}

TEST(LatLonEntryTest, MalformedOrOutOfRangeTextsLeaveTheAngle) {
  // The degrees member is not used here. The limit holds for the whole angle and not just for its
  // degree digits: 180 degrees is a valid longitude, yet 180 degrees and 0.001 minutes is refused.
  const ParseCase cases[] = {
      {0, kLongitudeEntry, "181*00.000E", 0},   // beyond 180
      {0, kLongitudeEntry, "180*00.001E", 0},
      {0, kLatitudeEntry, "90*00.001N", 0},     // beyond 90
      {5, kLatitudeEntry, "91.00000*N", 0},
      {0, kLatitudeEntry, "45*60.000N", 0},     // minutes reach 60
      {2, kLatitudeEntry, "45*30'60N", 0},      // seconds reach 60
      {0, kLatitudeEntry, "45*30.500", 0},      // no hemisphere letter
      {0, kLatitudeEntry, "", 0},
      {0, kLatitudeEntry, "4X*30.500N", 0},     // letter in a digit group
      {0, kLatitudeEntry, "4 *30.500N", 0},     // blank after a digit
      {0, kLatitudeEntry, "-5*30.500N", 0},     // a sign is no digit
      {0, kLongitudeEntry, "A45*30.500E", 0},   // hundreds digit
      {6, kLatitudeEntry, "12*34'56.7N", 0},    // one decimal short
  };
  for (const ParseCase& c : cases) {
    double angle = kUnchanged;
    EXPECT_EQ(ParseLatLonGridEntry(c.which, angle, T(c.text).c_str(), c.notation), 0) << c.text;
    // Exact equality is right here, because the marker must not have been written at all.
    EXPECT_EQ(angle, kUnchanged) << c.text;
  }
}

// The first argument picks the axis, 1 for longitude and 0 for latitude. Five decimals of a second
// make a latitude text of 15 characters, against 12 in the grid entry's layout for the same
// notation.
TEST(LatLonEntryTest, OriginEntryReadsSecondsWithFiveDecimalsForNotationSix) {
  double angle = kUnchanged;
  ASSERT_EQ(ParseLatLonEntry(1, angle, T(" 12*34'56.12345W").c_str(), kOriginSeconds5Notation), 1);
  // The fifth decimal of a second is worth about 5e-11 radians, so this tolerance would expose a
  // parser that dropped or misread it.
  EXPECT_NEAR(angle, -(12.0 + 34.0 / 60 + 56.12345 / 3600) * kDegToRad, 1e-13);
  ASSERT_EQ(ParseLatLonEntry(0, angle, T("12*34'56.12345S").c_str(), 6), 1);
  EXPECT_NEAR(angle, -(12.0 + 34.0 / 60 + 56.12345 / 3600) * kDegToRad, 1e-13);
  // The grid entry's notation 6 is a different, shorter layout: the origin
  // entry does not take it ...
  angle = kUnchanged;
  EXPECT_EQ(ParseLatLonEntry(0, angle, T("12*34'56.78S").c_str(), 6), 0);
  EXPECT_EQ(angle, kUnchanged);
  // ... and the grid entry reads only two decimals of the long one.
  ASSERT_EQ(ParseLatLonGridEntry(kLatitudeEntry, angle, T("12*34'56.12S").c_str(), 6), 1);
  EXPECT_NEAR(angle, -(12.0 + 34.0 / 60 + 56.12 / 3600) * kDegToRad, 1e-13);
  // Every other notation reads as the grid entry does.
  ASSERT_EQ(ParseLatLonEntry(1, angle, T(" 45*30.500E").c_str(), 0), 1);
  EXPECT_NEAR(angle, (45.0 + 30.5 / 60) * kDegToRad, 1e-13);
  // The 180 degree limit applies through the origin entry too.
  EXPECT_EQ(ParseLatLonEntry(1, angle, T("181*00.000E").c_str(), 0), 0);
}

// A full line buffer without a terminator is read within its 20 bytes (the
// sanitizer build reports any read beyond).
TEST(LatLonEntryTest, UnterminatedBufferIsReadWithinItsBytes) {
  // Sixteen characters of text and four blanks fill the line exactly, which leaves no room for a
  // terminator.
  const std::string text = T(" 12*34'56.12345W    ");
  ASSERT_EQ(text.size(), kGridLineBytes);
  // A heap block of exactly 20 bytes puts the first byte past the line outside the allocation.
  // Parsing the string itself would hide an overrun, since it keeps a terminator after its last
  // character.
  std::unique_ptr<char[]> buffer(new char[kGridLineBytes]);
  std::memcpy(buffer.get(), text.data(), kGridLineBytes);
  double angle = kUnchanged;
  ASSERT_EQ(ParseLatLonEntry(1, angle, buffer.get(), kOriginSeconds5Notation), 1);
  EXPECT_NEAR(angle, -(12.0 + 34.0 / 60 + 56.12345 / 3600) * kDegToRad, 1e-13);
}

TEST(LatLonEntryTest, MasksHaveOneLetterPerCharacter) {
  // The builder's mask is compared with the mask looked up on its own, so a layout changed in one
  // place but not in the other shows up for each notation and axis.
  for (int32_t notation : {0, 1, 2, 3, 4, 5, 6}) {
    for (int16_t which : {kLatitudeEntry, kLongitudeEntry}) {
      char text[kGridLineBytes];
      char mask[kGridLineBytes];
      // The angle is arbitrary, about 17.2 degrees; the mask depends on the axis and the notation
      // only.
      BuildLatLonGridEntry(which, 0.3, text, mask, notation);
      EXPECT_EQ(std::strlen(mask), std::strlen(text)) << notation << " " << which;
      EXPECT_STREQ(mask, LatLonEntryMask(which, notation));
      // The last mask letter belongs to the hemisphere letter of the text, in each notation and on
      // both axes.
      EXPECT_EQ(mask[std::strlen(mask) - 1], 't');
    }
  }
  // Set against "45*30.500N", m and n cover the degree digits, s the degree sign and the point, k
  // the tens of minutes and t the hemisphere letter. Longitude masks start with h for the hundreds
  // digit.
  EXPECT_STREQ(LatLonEntryMask(kLatitudeEntry, 0), "mnsknsnnnt");
  EXPECT_STREQ(LatLonEntryMask(kLongitudeEntry, 6), "hnnsknsknsnnt");
  EXPECT_STREQ(LatLonEntryMask(kLatitudeEntry, 3), "mnsknsknt");
}

// Half of the last shown digit, in degrees, for each notation.
double HalfStep(int32_t notation) {
  // Notation 0 shows thousandths of a minute, so half a step is 0.0005 minutes, or about 0.0000083
  // degrees. The default covers the whole-seconds layouts with half a second.
  switch (notation) {
    case 0: return 0.0005 / 60;
    case 1: return 0.00005 / 60;
    case 4: return 0.005 / 60;
    case 5: return 0.000005;
    case 6: return 0.005 / 3600;
    default: return 0.5 / 3600;
  }
}

TEST(LatLonEntryTest, BuiltTextsReadBackWithinHalfAStep) {
  // The values sit where rounding or signs go wrong. 51.99999999 is 51 degrees and 59.9999994
  // minutes, which must carry to 52*00.000, as the parser refuses minutes of 60. For -0.5 the
  // degrees are zero, so only the letter holds the sign. The limits -90 and -180 must still be
  // accepted.
  const double latitudes[] = {0.0, -0.5, 45.508333, -33.999999, 51.99999999, 89.9999, -90.0};
  const double longitudes[] = {0.0, 7.0, -9.75, 99.999, 100.0, -123.456789, 179.99, -180.0};
  for (int32_t notation : {0, 1, 2, 4, 5, 6}) {
    for (int16_t which : {kLatitudeEntry, kLongitudeEntry}) {
      // The two arrays differ in length, so both are wrapped in a span to give the conditional
      // operator a single type.
      for (double degrees : which == kLatitudeEntry ? std::span<const double>(latitudes)
                                                    : std::span<const double>(longitudes)) {
        char text[kGridLineBytes];
        char mask[kGridLineBytes];
        BuildLatLonGridEntry(which, degrees * kDegToRad, text, mask, notation);
        double angle = kUnchanged;
        ASSERT_EQ(ParseLatLonGridEntry(which, angle, text, notation), 1) << text;
        // The slight excess over half a step leaves room for floating-point error when a value
        // lies almost midway between two shown digits.
        EXPECT_NEAR(angle / kDegToRad, degrees, HalfStep(notation) * 1.0001 + 1e-12) << notation << " " << text;
      }
    }
  }
}

TEST(LatLonEntryTest, BlankHundredsDigitReadsBelowOneHundred) {
  char text[kGridLineBytes];
  char mask[kGridLineBytes];
  BuildLatLonGridEntry(kLongitudeEntry, -45.25 * kDegToRad, text, mask, 0);
  // The text is 045*15.000W. Checking for the zero first makes sure that blanking it cannot change
  // the value.
  ASSERT_EQ(text[0], '0');
  text[0] = ' ';
  double angle = kUnchanged;
  ASSERT_EQ(ParseLatLonGridEntry(kLongitudeEntry, angle, text, 0), 1);
  EXPECT_NEAR(angle, -45.25 * kDegToRad, 1e-12);
}

TEST(LatLonEntryTest, GridFormReadsBothLinesOrNothing) {
  GridSettings settings;
  // Notation 5 writes decimal degrees with five places, so both test angles are shown without
  // rounding.
  settings.notation = 5;
  const DatumRecord datum{};
  char line1[kGridLineBytes], line2[kGridLineBytes], mask1[kGridLineBytes], mask2[kGridLineBytes];
  double lat = 12.5 * kDegToRad, lon = -150.25 * kDegToRad;
  BuildLatLonEntry(lat, lon, line1, line2, mask1, mask2, datum, settings);
  EXPECT_EQ(std::string(line1), T("12.50000*N"));
  EXPECT_EQ(std::string(line2), T("150.25000*W"));
  EXPECT_STREQ(mask1, "mnsnnnnnst");
  EXPECT_STREQ(mask2, "hnnsnnnnnst");
  double outLat = kUnchanged, outLon = kUnchanged;
  ASSERT_EQ(ParseLatLonEntryLines(outLat, outLon, line1, line2, datum, settings), 1);
  EXPECT_NEAR(outLat, lat, 1e-12);
  EXPECT_NEAR(outLon, lon, 1e-12);
  // The successful parse above wrote both outputs, so the markers must be set again before the
  // failing one.
  outLat = outLon = kUnchanged;
  // The latitude line is still good and only the longitude is out of range, so a parser that
  // stored the latitude before checking the second line would fail here.
  EXPECT_EQ(ParseLatLonEntryLines(outLat, outLon, line1, T("181.00000*W").c_str(), datum, settings), 0);
  EXPECT_EQ(outLat, kUnchanged);
  EXPECT_EQ(outLon, kUnchanged);
}

// A language that leaves the S and W messages empty: the texts show the
// English letters, and reading them back keeps the southern and western sign.
TEST(LatLonEntryTest, EnglishFallbackLettersStillNegate) {
  // A null entry stands for a message the language does not supply.
  std::vector<const char*> texts(kUiMessageCount, nullptr);
  texts[16] = "";
  texts[17] = "";
  FillUiMessages(texts);
  char line1[kGridLineBytes], line2[kGridLineBytes], mask1[kGridLineBytes], mask2[kGridLineBytes];
  BuildLatLonGridEntry(kLatitudeEntry, -33.5 * kDegToRad, line1, mask1, 0);
  BuildLatLonGridEntry(kLongitudeEntry, -70.25 * kDegToRad, line2, mask2, 0);
  double lat = kUnchanged, lon = kUnchanged;
  // Both lines are read while the changed messages are still in force, and the results are kept
  // for the checks further down.
  const int latRead = ParseLatLonGridEntry(kLatitudeEntry, lat, line1, 0);
  const int lonRead = ParseLatLonGridEntry(kLongitudeEntry, lon, line2, 0);
  // The message table is shared by the whole program, and a failed ASSERT leaves the test at once.
  // Refilling it before the first check keeps the changed letters out of later tests.
  FillUiMessages({});
  EXPECT_EQ(std::string(line1), T("33*30.000S"));
  EXPECT_EQ(std::string(line2), T("070*15.000W"));
  ASSERT_EQ(latRead, 1);
  ASSERT_EQ(lonRead, 1);
  EXPECT_NEAR(lat, -33.5 * kDegToRad, 1e-12);
  EXPECT_NEAR(lon, -70.25 * kDegToRad, 1e-12);
}

}  // namespace
}  // namespace ostrel
