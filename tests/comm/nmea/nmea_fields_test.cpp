// The shared NMEA field writers: angles, degrees and minutes with their
// carry, times of day with the carry into the next day, and dates.
#include "comm/nmea/nmea_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "frame/base/gps_time.h"
#include "frame/time/utc_time.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::Degrees;
using testing::kPi;
using testing::kSecondsPerWeek;
using testing::Radians;

// Checks the writers of NMEA angles, positions, times and dates, mostly with tables whose inputs
// lie close to a rounding boundary. Input angles are built in radians by RadiansDm, whose minutes
// are added to the degrees, so a southern or western position negates the whole result. Position
// and TimeOfDay turn a writer's buffer and returned length into a string to compare. The position
// tests run in a fixture that restores the factory settings before and after, because the chosen
// datum changes the written text.
double RadiansDm(int degrees, double minutes) { return Radians(degrees + minutes / 60.0); }

class NmeaFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToFactory(); }
  void TearDown() override { ResetSettingsToFactory(); }
};

TEST(NmeaAngles, DegreesAreBroughtIntoOneTurn) {
  // Whole turns are removed from either side of zero: -5 pi is -900 degrees, which comes to 180.
  // NAN and infinity give 0 and so can't reach a sentence.
  struct Case {
    double radians, degrees;
  } cases[] = {{0.0, 0.0}, {-kPi / 2, 270.0}, {kPi, 180.0}, {2 * kPi + Radians(1), 1.0},
               {-5 * kPi, 180.0}, {NAN, 0.0}, {INFINITY, 0.0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(RadiansToDegrees360(c.radians), c.degrees, 1e-9) << c.radians;
  }
  int32_t degrees = 0;
  double minutes = 0.0;
  RadiansToDegreesMinutes(-RadiansDm(48, 30.5), degrees, minutes);
  EXPECT_EQ(degrees, 48) << "the absolute value";
  EXPECT_NEAR(minutes, 30.5, 1e-9);
}

TEST(NmeaAngles, RoundsUpToTheLimitOnlyWhenTheWrittenValueWouldReachIt) {
  // The decimals decide the outcome: 59.99996 at four decimals would be written 60.0000 and rounds
  // up, while 59.99994 stays 59.9999. An exact half such as 359.5 at no decimals counts as
  // reaching the limit.
  struct Case {
    double value, limit;
    int decimals;
    bool rounds;
  } cases[] = {{59.99996, 60, 4, true}, {59.99994, 60, 4, false}, {359.96, 360, 1, true},
               {359.94, 360, 1, false}, {359.5, 360, 0, true},    {359.49, 360, 0, false}};
  for (const Case& c : cases) {
    // RoundsUpTo changes its argument, so it gets a copy: 0 when it reports true, the untouched
    // value otherwise.
    double v = c.value;
    EXPECT_EQ(RoundsUpTo(v, c.limit, c.decimals), c.rounds) << c.value;
    EXPECT_EQ(v, c.rounds ? 0.0 : c.value);
  }
}

std::string Position(double lat, double lon, int decimals, double height = 0.0, bool withHeight = false) {
  char out[kNmeaPositionMaxChars];
  size_t n = WriteNmeaPosition(lat, lon, decimals, out, height, withHeight);
  return std::string(out, n);
}

TEST_F(NmeaFieldsTest, PositionsAreDegreesAndMinutesWithHemispheres) {
  // Rounded minutes must carry into the degrees: 47 degrees 59.99996 minutes at four decimals is
  // written 4800.0000, not 4760.0000. Latitude has two digits of degrees and longitude three.
  struct Case {
    double lat, lon;
    int decimals;
    const char* text;
  } cases[] = {
      {RadiansDm(48, 7.038), RadiansDm(11, 31.0), 4, ",4807.0380,N,01131.0000,E"},
      {RadiansDm(47, 59.99996), RadiansDm(0, 0.5), 4, ",4800.0000,N,00000.5000,E"},
      {-RadiansDm(33, 51.123456), -RadiansDm(151, 12.5), 6, ",3351.123456,S,15112.500000,W"},
      {RadiansDm(0, 59.996), -RadiansDm(179, 59.996), 2, ",0100.00,N,18000.00,W"},
      {RadiansDm(49, 16.45), -RadiansDm(123, 11.12), 2, ",4916.45,N,12311.12,W"},
  };
  for (const Case& c : cases) EXPECT_EQ(Position(c.lat, c.lon, c.decimals), c.text);
  char out[kNmeaPositionMaxChars];
  EXPECT_EQ(std::string(out, WriteNmeaPositionShort(RadiansDm(1, 2), RadiansDm(3, 4), 2, out)),
            ",0102.00,N,00304.00,E");
  // The height field is eight characters wide with two decimals, and a minus sign takes the place
  // of one leading zero.
  EXPECT_EQ(Position(0, 0, 2, 123.456, true), ",0000.00,N,00000.00,E,00123.46");
  EXPECT_EQ(Position(0, 0, 2, -12.3, true), ",0000.00,N,00000.00,E,-0012.30");
}

TEST_F(NmeaFieldsTest, PositionsAreWrittenInThePrimaryDatum) {
  constexpr int16_t kDatum = 1;
  WriteSetting(setting::PrimaryDatum, kDatum);
  double lat = RadiansDm(35, 40.0), lon = RadiansDm(139, 45.0);
  double dLat = lat, dLon = lon;
  ConvertDatum(kWgs84ToDatum, kDatum, 1, dLat, dLon);
  // Without a real shift the comparison below would also pass for a writer that ignores the datum.
  // 1e-7 radians is about 0.6 m on the ground, more than the last written digit.
  ASSERT_GT(std::fabs(dLat - lat) + std::fabs(dLon - lon), 1e-7) << "the datum must move the point";
  // The whole degrees are taken as still 35 and 139 after the shift, which holds because 40 and 45
  // minutes are far from a degree boundary.
  double latMin = (Degrees(dLat) - 35) * 60, lonMin = (Degrees(dLon) - 139) * 60;
  char expected[64];
  std::snprintf(expected, sizeof expected, ",35%07.4f,N,139%07.4f,E", latMin, lonMin);
  EXPECT_EQ(Position(lat, lon, 4), expected);
}

std::string TimeOfDay(int h, int m, double s, int decimals, bool& rolled) {
  char out[kNmeaTimeMaxChars];
  return std::string(out, WriteNmeaTimeOfDay(h, m, s, decimals, out, rolled));
}

TEST(NmeaTimes, SecondsCarryIntoMinutesHoursAndTheNextDay) {
  struct Case {
    int h, m;
    double s;
    int decimals;
    const char* text;
    bool rolled;
  } cases[] = {{12, 34, 56.789, 3, "123456.789", false}, {12, 34, 56.789, 0, "123457", false},
               {12, 59, 59.9996, 3, "130000.000", false}, {23, 59, 59.996, 2, "000000.00", true},
               {0, 0, 0.0, 2, "000000.00", false},       {9, 5, 7.25, 2, "090507.25", false}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so the writer has to set it in both cases.
    bool rolled = !c.rolled;
    EXPECT_EQ(TimeOfDay(c.h, c.m, c.s, c.decimals, rolled), c.text);
    EXPECT_EQ(rolled, c.rolled) << c.text;
  }
}

struct Gps {
  int16_t week;
  double seconds;
};

Gps AtCalendar(int y, int mo, int d, int h, int mi, double s) {
  Gps g{};
  CalendarToGpsTime(y, mo, d, h, mi, s, g.week, g.seconds);
  return g;
}

TEST(NmeaTimes, DateAndTimeTextsRollOverDaysMonthsAndLeapDays) {
  // Seconds of 59.999 at two decimals round to 60.00, and the carry must reach the date, written
  // day, month, year: 28 February 2020 becomes 290220.
  struct Case {
    Gps at;
    int decimals;
    const char* time;
    const char* date;
  } cases[] = {{AtCalendar(2018, 5, 6, 0, 0, 0), 2, "000000.00", "060518"},
               {AtCalendar(2018, 5, 6, 23, 59, 59.999), 2, "000000.00", "070518"},
               {AtCalendar(2018, 5, 31, 23, 59, 59.999), 2, "000000.00", "010618"},
               {AtCalendar(2020, 2, 28, 23, 59, 59.999), 2, "000000.00", "290220"},
               {AtCalendar(2021, 12, 31, 23, 59, 59.9999), 3, "000000.000", "010122"},
               {AtCalendar(2024, 7, 14, 13, 5, 9.5), 1, "130509.5", "140724"}};
  for (const Case& c : cases) {
    char time[kNmeaTimeTextBytes], date[kNmeaDateTextBytes];
    FormatTimeAndDateText(time, date, c.at.week, c.at.seconds, c.decimals, false);
    EXPECT_STREQ(time, c.time) << c.date;
    EXPECT_STREQ(date, c.date) << c.time;
  }
}

TEST(NmeaTimes, UtcTimeFieldAppliesTheLeapSeconds) {
  Gps at = AtCalendar(2024, 7, 14, 13, 5, 30.25);
  char out[kNmeaTimeMaxChars];
  EXPECT_EQ(std::string(out, FormatNmeaDateTime(at.week, at.seconds, false, 2, out)), ",130530.25");
  const double utcMinusGps = GetUtcMinusGpsSeconds();
  char expected[32];
  // The hour and minute are fixed at 1305, so the leap-second offset must keep 30.25 within the
  // same minute; an offset of -18 would give 12.25.
  std::snprintf(expected, sizeof expected, ",1305%05.2f", 30.25 + utcMinusGps);
  EXPECT_EQ(std::string(out, FormatNmeaDateTime(at.week, at.seconds, true, 2, out)), expected);
  // Seconds of week beyond the week are taken into the next one.
  EXPECT_EQ(std::string(out, FormatNmeaDateTime(at.week - 1, at.seconds + double(kSecondsPerWeek), false, 2, out)),
            ",130530.25");
}

}  // namespace
}  // namespace ostrel
