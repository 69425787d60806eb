// Entry of dates, times, scale factors, signed lengths and bearings: texts
// and masks, parsing back, malformed texts, month and year ends.
#include "geodesy/entry/value_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/grid_types.h"
#include "geodesy/entry/value_entry_time.h"
#include "frame/base/gps_time.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kSecondsPerWeek;

// Checks the small entry fields one by one: each formatter writes a text and a mask of fixed
// layout, and the matching parser turns such a text back into a number. A parser returns 1 on
// success; on malformed text it returns 0 and leaves its output, which the tests verify with
// preset marker values. Time and bearing entry also depend on stored settings, so these are
// written before the call and reset around each test. Date checks turn week and seconds into one
// count of GPS seconds, so that days can be compared across week ends.
constexpr int32_t kTwelveHour = 1;
// In this format the hours run from 00 to 24, and the two places after the minutes are blanks or a
// suffix.
constexpr int32_t kTwentyFourHourLocal = 0;

class ValueEntryTest : public ::testing::Test {
 protected:
  // Time format, bearing unit and north reference are read from the store and not passed in, so a
  // value left over from another test would change the results.
  void SetUp() override { ResetSettingsToFactory(); }
  void TearDown() override { ResetSettingsToFactory(); }
};

// GPS seconds since the epoch of a calendar date and time.
double GpsSeconds(int year, int month, int day, int hours = 0, int minutes = 0) {
  int16_t week = 0;
  double seconds = 0;
  CalendarToGpsTime(year, month, day, hours, minutes, 0, week, seconds);
  // Working in double keeps late dates in range: 15 August 2079 falls in GPS week 5197, about
  // 3.1e9 seconds after the epoch, which is more than a signed 32-bit integer holds.
  return week * double(kSecondsPerWeek) + seconds;
}

// This overload takes the pair that the date parser writes. A float holds whole numbers exactly up
// to 16,777,216, so the 604,800 seconds of a week lose nothing.
double GpsSeconds(uint16_t week, float seconds) { return week * double(kSecondsPerWeek) + seconds; }

struct DateCase {
  const char* text;
  int year, month, day;
};

TEST_F(ValueEntryTest, DatesReadToMidnightOfTheDay) {
  // Two-digit years cover 1980 to 2079: 80 and 99 belong to the 1900s, 00 and 79 to the 2000s. A
  // blank in the tens place of the day counts as zero.
  const DateCase cases[] = {
      {"29 FEB 00", 2000, 2, 29}, {"31 DEC 99", 1999, 12, 31}, {"01 JAN 00", 2000, 1, 1},
      {"15 AUG 79", 2079, 8, 15}, {"06 JAN 80", 1980, 1, 6},   {"29 FEB 24", 2024, 2, 29},
      {"30 APR 05", 2005, 4, 30}, {" 1 MAR 01", 2001, 3, 1},
  };
  for (const DateCase& c : cases) {
    uint16_t week = 0;
    float seconds = -1;
    ASSERT_EQ(ParseDateEntry(week, seconds, c.text), 1) << c.text;
    // Exact comparison works, as a midnight is a whole number of seconds on both sides.
    EXPECT_EQ(GpsSeconds(week, seconds), GpsSeconds(c.year, c.month, c.day)) << c.text;
  }
}

TEST_F(ValueEntryTest, BadDatesLeaveTheTime) {
  // The texts fail for different reasons: days the month does not have, such as 29 February in a
  // year that is no leap year, unknown or lower-case month names, missing characters, a blank
  // after a digit, and a sign in place of a digit.
  for (const char* text : {"29 FEB 01", "31 APR 05", "15 XYZ 05", "15 jan 05", "00 JAN 05", "32 JAN 05",
                           "1A JAN 05", "15 JAN 0", "15 JAN", "", "1  JAN 05", "15 JAN -5"}) {
    // The time is spread over two outputs, so both get a marker and neither may be written when
    // the date is refused.
    uint16_t week = 7;
    float seconds = 8;
    EXPECT_EQ(ParseDateEntry(week, seconds, text), 0) << text;
    EXPECT_EQ(week, 7) << text;
    EXPECT_EQ(seconds, 8) << text;
  }
}

// Every day from before a year end to after a leap day: the text of any
// moment of the day reads back to its midnight, and consecutive days are one
// day apart, across month, year and week ends.
TEST_F(ValueEntryTest, DatesRoundTripAcrossMonthAndYearEnds) {
  int16_t week = 0;
  double seconds = 0;
  // The start lies thirty seconds before midnight, where rounding the time up would show the next
  // day. Eighty days from 20 December 2023 run to 8 March 2024, across the year end and 29
  // February.
  CalendarToGpsTime(2023, 12, 20, 23, 59, 30, week, seconds);
  double previous = 0;
  for (int day = 0; day < 80; ++day) {
    int16_t w = week;
    double s = seconds + day * 86400.0;
    // The added days push the seconds far beyond one week, so they must be carried into the week
    // number before the date is formatted.
    NormaliseWeekSeconds(w, s);
    char text[kGridLineBytes];
    char mask[kGridLineBytes];
    FormatDateEntry(w, static_cast<float>(s), text, mask);
    EXPECT_STREQ(mask, "jnsMMMsnn");
    ASSERT_EQ(std::strlen(text), 9u) << text;
    uint16_t parsedWeek = 0;
    float parsedSeconds = 0;
    ASSERT_EQ(ParseDateEntry(parsedWeek, parsedSeconds, text), 1) << text;
    const double midnight = GpsSeconds(parsedWeek, parsedSeconds);
    EXPECT_EQ(std::fmod(midnight, 86400.0), 0.0) << text;  // the GPS epoch is a midnight
    // The first day has no predecessor to compare with.
    if (day > 0) {
      // A difference of exactly one day also shows that no date was skipped or shown twice.
      EXPECT_EQ(midnight - previous, 86400.0) << text;
    }
    previous = midnight;
  }
}

// A language whose March name is too short shows the English name; that
// text must read back.
TEST_F(ValueEntryTest, DateShownWithTheEnglishMonthNameReadsBack) {
  std::vector<const char*> texts(kUiMessageCount, nullptr);
  // Entry 673 is the name of March. Two letters cannot fill the three month places of the text,
  // which brings in the English name.
  texts[673] = "MR";
  FillUiMessages(texts);
  int16_t week = 0;
  double seconds = 0;
  CalendarToGpsTime(2021, 3, 15, 0, 0, 0, week, seconds);
  char text[kGridLineBytes], mask[kGridLineBytes];
  FormatDateEntry(week, static_cast<float>(seconds), text, mask);
  uint16_t readWeek = 0;
  float readSeconds = -1;
  // The text is read while the short name is still in the table, since the parser has to accept
  // the English name under that language.
  const int read = ParseDateEntry(readWeek, readSeconds, text);
  // The shared table is refilled before the assertion below, which could otherwise leave the test
  // with the changed name still in place.
  FillUiMessages({});
  EXPECT_STREQ(text, "15 MAR 21");
  ASSERT_EQ(read, 1);
  EXPECT_EQ(GpsSeconds(readWeek, readSeconds), GpsSeconds(2021, 3, 15));
}

TEST_F(ValueEntryTest, DateTextOfAYearEnd) {
  int16_t week = 0;
  double seconds = 0;
  // The last second of 1999 must still show 31 December, and the first moment of 2000 must show
  // the year as 00 with both digits.
  CalendarToGpsTime(1999, 12, 31, 23, 59, 59, week, seconds);
  char text[kGridLineBytes], mask[kGridLineBytes];
  FormatDateEntry(week, static_cast<float>(seconds), text, mask);
  EXPECT_STREQ(text, "31 DEC 99");
  CalendarToGpsTime(2000, 1, 1, 0, 0, 0, week, seconds);
  FormatDateEntry(week, static_cast<float>(seconds), text, mask);
  EXPECT_STREQ(text, "01 JAN 00");
}

// The seconds count from midnight of the same day; the table of refused texts leaves them unused
// at 0.
struct TimeCase {
  int32_t timeFormat;
  const char* text;
  uint32_t seconds;
};

TEST_F(ValueEntryTest, TimesOfDay) {
  // In twelve-hour form 12 AM is hour 0 and 12 PM is hour 12, so 12:30AM gives 1800 and 12:30PM
  // gives 45000. For 01:05PM the sum is 13 * 3600 + 5 * 60 = 47100. In 24-hour form 24:00 is
  // accepted as the end of the day, 86400, and a U after the minutes does not change the value.
  const TimeCase cases[] = {
      {kTwelveHour, "12:30AM", 1800},   {kTwelveHour, "12:30PM", 45000}, {kTwelveHour, "01:00AM", 3600},
      {kTwelveHour, "11:59PM", 86340},  {kTwelveHour, "01:05PM", 47100}, {kTwelveHour, " 9:00AM", 32400},
      {kTwentyFourHourLocal, "24:00  ", 86400}, {kTwentyFourHourLocal, "00:00U ", 0},
      {kTwentyFourHourLocal, "23:59  ", 86340}, {2, "13:07U ", 47220},
  };
  for (const TimeCase& c : cases) {
    WriteSetting(setting::TimeFormat, c.timeFormat);
    // None of the expected results is 1, so a parser that reports success without writing is
    // caught.
    uint32_t seconds = 1;
    ASSERT_EQ(ParseTimeEntry(c.text, seconds), 1) << c.text;
    EXPECT_EQ(seconds, c.seconds) << c.text;
  }
}

TEST_F(ValueEntryTest, BadTimesLeaveTheSeconds) {
  // Twelve-hour hours run from 1 to 12 and need AM or PM after them. In 24-hour form nothing past
  // 24:00 is taken, so 24:01 already fails.
  const TimeCase cases[] = {
      {kTwelveHour, "00:30AM", 0},          {kTwelveHour, "13:00PM", 0},
      {kTwelveHour, "12:30", 0},            {kTwelveHour, "12:60PM", 0},
      {kTwentyFourHourLocal, "24:01  ", 0}, {kTwentyFourHourLocal, "25:00  ", 0},
      {kTwentyFourHourLocal, "12:75  ", 0}, {kTwentyFourHourLocal, "1x:00  ", 0},
      {kTwentyFourHourLocal, "12:3", 0},    {kTwentyFourHourLocal, "", 0},
  };
  for (const TimeCase& c : cases) {
    WriteSetting(setting::TimeFormat, c.timeFormat);
    uint32_t seconds = 5;
    EXPECT_EQ(ParseTimeEntry(c.text, seconds), 0) << c.text;
    EXPECT_EQ(seconds, 5u) << c.text;
  }
}

TEST_F(ValueEntryTest, TimeTextsAndMasksAcrossTheDayEnd) {
  char text[kGridLineBytes], mask[kGridLineBytes];
  WriteSetting(setting::TimeFormat, kTwelveHour);
  // The seconds count within a week that starts on Sunday. They are cut off and not rounded, so
  // 23:59:59 shows as 11:59PM.
  FormatTimeEntry(text, mask, 2000, 86399);  // Sunday 23:59:59
  EXPECT_STREQ(text, "11:59PM");
  EXPECT_STREQ(mask, "hnsknu");  // the last letter covers "PM"
  uint32_t seconds = 0;
  ASSERT_EQ(ParseTimeEntry(text, seconds), 1);
  // The field holds whole minutes, so the 59 seconds are gone after reading back: 86399 becomes
  // 86340.
  EXPECT_EQ(seconds, 86340u);
  FormatTimeEntry(text, mask, 2000, 86400);
  EXPECT_STREQ(text, "12:00AM");
  ASSERT_EQ(ParseTimeEntry(text, seconds), 1);
  EXPECT_EQ(seconds, 0u);
  // 604799 is six full days of 86400 seconds plus 86399, the same time of day as in the first
  // case.
  FormatTimeEntry(text, mask, 2000, 604799);  // last second of the week
  EXPECT_STREQ(text, "11:59PM");

  WriteSetting(setting::TimeFormat, kTwentyFourHourLocal);
  FormatTimeEntry(text, mask, 2000, 86399);
  EXPECT_STREQ(text, "23:59  ");
  // This mask has seven letters for seven characters, unlike the twelve-hour one, where a single
  // letter stands for two.
  EXPECT_STREQ(mask, "insknss");
  // A second count equal to a full week wraps to midnight and is shown as 00:00, never as 24:00,
  // although the parser would accept that.
  FormatTimeEntry(text, mask, 2000, kSecondsPerWeek);  // next week's first second
  EXPECT_STREQ(text, "00:00  ");
}

TEST_F(ValueEntryTest, ScaleTextsAndValues) {
  char text[kGridLineBytes], mask[kGridLineBytes];
  // The field has one digit before the point and eight after it, so 0.9996 is filled up with
  // zeros.
  FormatScaleEntry(0.9996, text, mask);
  EXPECT_STREQ(text, "0.99960000");
  EXPECT_STREQ(mask, "nsnnnnnnnn");
  double scale = 0;
  ASSERT_EQ(ParseScaleEntry(scale, text), 1);
  EXPECT_DOUBLE_EQ(scale, 0.9996);
  ASSERT_EQ(ParseScaleEntry(scale, "1.00000001"), 1);
  EXPECT_DOUBLE_EQ(scale, 1.00000001);
  EXPECT_EQ(ParseScaleEntry(scale, "0.00500000"), 0);  // too small, still written
  // A scale below 0.01 is the exception to leaving the output alone on failure: the text is well
  // formed, so its value is stored although the result is 0. A caller must go by the result and
  // not by the variable.
  EXPECT_DOUBLE_EQ(scale, 0.005);
  // The lower limit itself is accepted.
  EXPECT_EQ(ParseScaleEntry(scale, "0.01000000"), 1);
  EXPECT_DOUBLE_EQ(scale, 0.01);
}

TEST_F(ValueEntryTest, ScaleOutOfRangeKeepsItsLayout) {
  char text[kGridLineBytes], mask[kGridLineBytes];
  // The layout has a single digit before the point, so larger values are shown as 9.99999999, and
  // negative values or NaN as zero. The text keeps its ten characters in these cases and still
  // matches its mask.
  const struct {
    double scale;
    const char* text;
  } cases[] = {{12.5, "9.99999999"}, {1e300, "9.99999999"}, {-1.0, "0.00000000"}, {NAN, "0.00000000"}};
  for (const auto& c : cases) {
    FormatScaleEntry(c.scale, text, mask);
    EXPECT_STREQ(text, c.text) << c.scale;
  }
}

TEST_F(ValueEntryTest, MalformedScaleTextsWriteNothing) {
  // The faults are a missing last digit, letters in the first and last places, an empty text and a
  // blank between digits.
  for (const char* text : {"0.9996000", "X.99960000", "0.9996000Z", "", "1.0000 001"}) {
    double scale = 3.0;
    EXPECT_EQ(ParseScaleEntry(scale, text), 0) << text;
    EXPECT_EQ(scale, 3.0) << text;
  }
}

TEST_F(ValueEntryTest, SignedLengthsInUnits) {
  using testing::kFoot;
  char text[kGridLineBytes], mask[kGridLineBytes];
  // The last argument is the length of one unit in metres: 304.8 m divided by 0.3048 shows as 1000
  // feet.
  FormatSignedMetresEntry(304.8, text, mask, kFoot);
  EXPECT_STREQ(text, "+00001000.0");
  EXPECT_STREQ(mask, "tnnnnnnnnsn");
  // 12.25 is held exactly in binary and lies midway between 12.2 and 12.3; the field shows 12.2.
  FormatSignedMetresEntry(-12.25, text, mask, 1.0);
  EXPECT_STREQ(text, "-00000012.2");
  // Parsing multiplies by the unit, so 1000 feet come back as 304.8 m. A blank in the sign place
  // means plus, and blanks before the first digit count as zeros.
  const struct {
    const char* text;
    double factor, value;
  } cases[] = {{"+00001000.0", kFoot, 304.8},
               {"-00001000.5", 1.0, -1000.5},
               {"     1000.5", 1.0, 1000.5},  // blank sign: plus
               {"-     12.3", 1.0, 0}};        // too short
  for (const auto& c : cases) {
    double value = 99;
    // The field has eleven characters, a sign, eight digits, a point and one decimal, and a
    // shorter text is refused. Only the last row, with ten characters, is too short.
    const int expected = std::strlen(c.text) >= 11 ? 1 : 0;
    EXPECT_EQ(ParseSignedMetresEntry(value, c.text, c.factor), expected) << c.text;
    EXPECT_NEAR(value, expected ? c.value : 99, 1e-9) << c.text;
  }
}

TEST_F(ValueEntryTest, SignedLengthsBeyondTheFieldAreShownAtItsLimit) {
  char text[kGridLineBytes], mask[kGridLineBytes];
  // Eight digits and one decimal allow at most 99999999.9, and a larger value is held at that
  // limit so that the text stays eleven characters long.
  FormatSignedMetresEntry(1e30, text, mask, 1.0);
  EXPECT_STREQ(text, "+99999999.9");
  FormatSignedMetresEntry(-5.0, text, mask, 0.0);  // an unusable unit factor
  // The limit keeps the sign of the value, so a negative length ends at the lower end of the
  // field.
  EXPECT_STREQ(text, "-99999999.9");
  // NaN has no usable size or sign and is shown as plus zero.
  FormatSignedMetresEntry(NAN, text, mask, 1.0);
  EXPECT_STREQ(text, "+00000000.0");
}

TEST_F(ValueEntryTest, MalformedSignedLengthsWriteNothing) {
  // The texts break one place each: a letter among the digits, a comma for the point, a wrong sign
  // character, a missing decimal, and a blank after a digit.
  for (const char* text : {"+0000100x.0", "+00001000,0", "*00001000.0", "+00001000.", "+0 001000.0", ""}) {
    double value = 99;
    EXPECT_EQ(ParseSignedMetresEntry(value, text, 1.0), 0) << text;
    EXPECT_EQ(value, 99) << text;
  }
}

// Unit 0 reads three digits of degrees, and unit 1 four digits with 6400 to the circle. With north
// 0 the variation is ignored; with north 1 it is added in radians and the sum is brought back into
// one turn.
struct BearingCase {
  int32_t unit, north;
  float variation;
  const char* text;
  int result;
  double bearing;
};

TEST_F(ValueEntryTest, Bearings) {
  // Adding -0.1 to 000 gives a negative angle, so one turn is added: 6.183. For 359 degrees with
  // 0.5, the sum 6.766 loses a turn and leaves 0.483. A full circle, 360 or 6400, is refused
  // because north is entered as zero. A variation that is NaN or infinite fails only where it is
  // needed.
  const BearingCase cases[] = {
      {0, 0, 0.0f, "000", 1, 0.0},
      {0, 0, 0.0f, "090", 1, kHalfPi},
      {0, 0, 0.0f, "359", 1, 359 * kDegToRad},
      {0, 0, 0.0f, "360", 0, 0},
      {0, 0, NAN, "180", 1, kPi},  // the variation is not used
      {0, 1, -0.1f, "000", 1, kTwoPi - 0.1},
      {0, 1, 0.5f, "359", 1, 359 * kDegToRad + 0.5 - kTwoPi},
      {0, 1, NAN, "180", 0, 0},
      {0, 1, INFINITY, "180", 0, 0},
      {1, 0, 0.0f, "3200", 1, kPi},
      {1, 0, 0.0f, "6399", 1, 6399 * 0.0009817477042468104},
      {1, 0, 0.0f, "6400", 0, 0},
      {0, 0, 0.0f, "9X0", 0, 0},
      {0, 0, 0.0f, "09", 0, 0},
      {1, 0, 0.0f, "320", 0, 0},
  };
  for (const BearingCase& c : cases) {
    // Both settings are written for each row, since the values of the row before are still stored.
    WriteSetting(setting::BearingUnit, c.unit);
    WriteSetting(setting::NorthReference, c.north);
    // A valid bearing is never negative, so -1 shows that nothing was written.
    float bearing = -1.0f;
    EXPECT_EQ(ParseBearingEntry(c.variation, c.text, bearing), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(bearing, -1.0f) << c.text;
      continue;
    }
    EXPECT_NEAR(bearing, c.bearing, 1e-6) << c.text;
    // The range is half open: north is 0, and a full turn must not come out as a result.
    EXPECT_GE(bearing, 0.0f);
    EXPECT_LT(bearing, static_cast<float>(kTwoPi));
  }
}

TEST_F(ValueEntryTest, BearingJustBelowNorthStaysBelowTwoPi) {
  WriteSetting(setting::NorthReference, 1);
  float bearing = -1.0f;
  // The sum lies 1e-9 below a full turn, but floats near 6.28 are about 4.8e-7 apart. Converting
  // it to float therefore gives the full turn itself, which the checks below exclude, so the
  // parser has to deal with the value after that rounding.
  ASSERT_EQ(ParseBearingEntry(-1e-9f, "000", bearing), 1);
  EXPECT_GE(bearing, 0.0f);
  EXPECT_LT(bearing, static_cast<float>(kTwoPi));
}

}  // namespace
}  // namespace ostrel
