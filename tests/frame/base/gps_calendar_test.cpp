// The calendar conversions of GPS time, checked against the C library's
// calendar (timegm / gmtime_r): GPS time is the UTC calendar of 1980-01-06
// onwards without leap seconds.
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <random>
#include <vector>

#include "frame/base/gps_time.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kSecondsPerWeek;

// Midnight of 1980-01-06 in Unix seconds: 3657 days after 1970-01-01, times 86400.
constexpr int64_t kGpsEpochUnix = 315964800;

TEST(GpsCalendar, EpochAndLeapDay) {
  // Both outputs start at -1 so that a conversion that leaves them alone cannot pass for week 0,
  // second 0.
  int16_t week = -1;
  double seconds = -1;
  CalendarToGpsTime(1980, 1, 6, 0, 0, 0, week, seconds);
  EXPECT_EQ(week, 0);
  EXPECT_EQ(seconds, 0.0);

  int year, month, day, hours, minutes;
  double secs;
  GpsTimeToCalendar(0, 0, year, month, day, hours, minutes, secs);
  EXPECT_EQ(year, 1980);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 6);
  EXPECT_EQ(hours, 0);
  EXPECT_EQ(minutes, 0);
  EXPECT_EQ(secs, 0.0);

  // The year 2000 is a leap year because 400 divides it. Noon of 29 February lies 7359 days after
  // the epoch, which is week 1051 and second 216000.
  CalendarToGpsTime(2000, 2, 29, 12, 0, 0, week, seconds);
  GpsTimeToCalendar(week, seconds, year, month, day, hours, minutes, secs);
  EXPECT_EQ(year, 2000);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 29);
  EXPECT_EQ(hours, 12);
  EXPECT_EQ(minutes, 0);
  EXPECT_EQ(secs, 0.0);
}

TEST(GpsCalendar, FractionOfASecondSurvives) {
  int year, month, day, hours, minutes;
  double secs;
  // Half a second before the first midnight: the fraction must stay in the seconds and not round
  // the time up into 7 January.
  GpsTimeToCalendar(0, 86399.5, year, month, day, hours, minutes, secs);
  EXPECT_EQ(day, 6);
  EXPECT_EQ(hours, 23);
  EXPECT_EQ(minutes, 59);
  EXPECT_DOUBLE_EQ(secs, 59.5);
}

TEST(GpsCalendar, AgreesWithTheCLibraryCalendar) {
  // The fixed seed gives the same times on each run with the same library, so a failure can be
  // repeated.
  std::mt19937_64 random(12345);
  // 1980-01-06 to 2400: centuries, leap days and the 2100 non-leap year.
  std::uniform_int_distribution<int64_t> when(kGpsEpochUnix, 13569465600);
  // The picked times include the epoch, 28 February 2100 with its last second and the 1 March that
  // follows directly, the last second of 2399, and 29 February 2000.
  std::vector<int64_t> times = {kGpsEpochUnix, 4107542399, 4107542400, 4107456000,
                                13569465599,   951782400,  1230768000};
  for (int i = 0; i < 2000; ++i) times.push_back(when(random));
  for (int64_t t : times) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    ASSERT_NE(gmtime_r(&tt, &tm), nullptr);
    int16_t week;
    double seconds;
    // The C library counts years from 1900 and months from 0. The latest time tested falls in week
    // 21913, which still fits the 16-bit week.
    CalendarToGpsTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                      tm.tm_sec, week, seconds);
    ASSERT_EQ(week, (t - kGpsEpochUnix) / kSecondsPerWeek) << t;
    ASSERT_EQ(seconds, static_cast<double>((t - kGpsEpochUnix) % kSecondsPerWeek)) << t;
    int year, month, day, hours, minutes;
    double secs;
    GpsTimeToCalendar(week, seconds, year, month, day, hours, minutes, secs);
    ASSERT_EQ(year, tm.tm_year + 1900) << t;
    ASSERT_EQ(month, tm.tm_mon + 1) << t;
    ASSERT_EQ(day, tm.tm_mday) << t;
    ASSERT_EQ(hours, tm.tm_hour) << t;
    ASSERT_EQ(minutes, tm.tm_min) << t;
    ASSERT_EQ(secs, tm.tm_sec) << t;
  }
}

TEST(GpsCalendar, OutOfRangeFieldsCarryOver) {
  int16_t week, week2;
  double seconds, seconds2;
  // 32 January has to land on 1 February, and below, month 13 of 2023 with hour 24 on day 1 has to
  // land on 2 January 2024, which is week 2295, second 172800.
  CalendarToGpsTime(2024, 1, 32, 0, 0, 0, week, seconds);
  CalendarToGpsTime(2024, 2, 1, 0, 0, 0, week2, seconds2);
  EXPECT_EQ(week, week2);
  EXPECT_EQ(seconds, seconds2);
  CalendarToGpsTime(2023, 13, 1, 24, 0, 0, week, seconds);
  CalendarToGpsTime(2024, 1, 2, 0, 0, 0, week2, seconds2);
  EXPECT_EQ(week, week2);
  EXPECT_EQ(seconds, seconds2);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, double(kSecondsPerWeek));
}

TEST(GpsCalendar, SecondsOutsideTheWeekAreNormalised) {
  int year, month, day, hours, minutes;
  double secs;
  GpsTimeToCalendar(1, -1.0, year, month, day, hours, minutes, secs);  // the last second of week 0
  EXPECT_EQ(year, 1980);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 12);
  EXPECT_EQ(hours, 23);
  EXPECT_EQ(minutes, 59);
  EXPECT_EQ(secs, 59.0);
  // Two whole weeks of seconds in week 0 move the date 14 days on, from 6 to 20 January.
  GpsTimeToCalendar(0, double(kSecondsPerWeek) * 2, year, month, day, hours, minutes, secs);
  EXPECT_EQ(day, 20);
}

TEST(GpsCalendar, WeeksBeforeTheEpochAndTheWeekWordLimits) {
  int16_t week;
  double seconds;
  CalendarToGpsTime(1980, 1, 5, 23, 59, 59, week, seconds);
  // One second before the epoch belongs to week -1 with 604799 seconds: the week rounds down, so
  // the seconds stay between 0 and the week's length.
  EXPECT_EQ(week, -1);
  EXPECT_EQ(seconds, 604799.0);
  CalendarToGpsTime(3000, 1, 1, 0, 0, 0, week, seconds);
  // The year 3000 is over 53000 weeks from the epoch, so the week stops at the 16-bit limit
  // instead of wrapping; the year 1000 stops at the lower limit in the same way.
  EXPECT_EQ(week, 32767);
  CalendarToGpsTime(1000, 1, 1, 0, 0, 0, week, seconds);
  EXPECT_EQ(week, -32768);
  int year, month, day, hours, minutes;
  double secs;
  GpsTimeToCalendar(-1, 0, year, month, day, hours, minutes, secs);
  EXPECT_EQ(year, 1979);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(day, 30);
  // Seconds that are not a number count as zero, which gives the start of week 0.
  GpsTimeToCalendar(0, std::numeric_limits<double>::quiet_NaN(), year, month, day, hours,
                    minutes, secs);
  EXPECT_EQ(day, 6);
}

}  // namespace
}  // namespace ostrel
