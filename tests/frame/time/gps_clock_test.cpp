// The GPS clock and the time conversions: GPS to UTC against a table made
// with Python's datetime (make_gps_utc_table.py), the clock's advance per
// tick, damaged times refused, local time and the date text. The clock's
// reset to the default week is the almanac's (gps_clock_reset_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "frame/settings/settings_store.h"
#include "frame/window/tick_counter.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/base/status_flags.h"
#include "frame/time/gps_clock.h"
#include "frame/base/gps_time.h"
#include "frame/time/utc_time.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kSecondsPerWeek;

// One row of a reference table: a GPS week and second, then the UTC calendar time expected for it.
// The rows fill the members by position, so the order here and in the tables has to stay the same.
struct UtcCase {
  int week;
  double seconds;
  int year, month, day, hour, minute;
  double second;
};

constexpr UtcCase kDefaultOffsetCases[] = {
#include "tests/frame/time/gps_utc_table.inc"
};
// These rows hold only after StoreLeapSecondParameters has run; the rows above need the parameters
// cleared.
constexpr UtcCase kStoredParameterCases[] = {
#include "tests/frame/time/gps_utc_stored_table.inc"
};

// Factory settings, tick counter 1000, StatusFlags 0, no UTC parameters and
// a clock that was never set.
void ResetClockWorld() {
  ResetSettingsToFactory();
  SetTickCounter(1000);
  StatusFlags().store(0);
  // With the valid flag at zero the conversions use the default offset.
  std::memset(&GetUtcParameters(), 0, sizeof(UtcParameters));
  GetGpsClockRecord() = GpsClock{};
}

// Sets the GPS clock and leaves the tick counter where it is.
void SetClock(int16_t week, double seconds) { StoreGpsClock(seconds, week); }

class GpsClockTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetClockWorld(); }
  // The settings, tick counter, flags and clock are global, so they are reset afterwards too and
  // later tests don't inherit them.
  void TearDown() override { ResetClockWorld(); }

  // GpsToUtc rewrites week and seconds in place, so the way back starts from its result and has to
  // undo a carry into another week as well.
  static void ExpectUtc(const UtcCase& c) {
    int16_t week = int16_t(c.week);
    double seconds = c.seconds;
    GpsToUtc(week, seconds);
    int year, month, day, hour, minute;
    double second;
    GpsTimeToCalendar(week, seconds, year, month, day, hour, minute, second);
    SCOPED_TRACE(::testing::Message() << "GPS week " << c.week << " second " << c.seconds);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
    EXPECT_NEAR(second, c.second, 1e-6);
    // And back again.
    UtcToGps(week, seconds);
    EXPECT_EQ(week, c.week);
    EXPECT_NEAR(seconds, c.seconds, 1e-6);
  }

  // Describes a step from 17 to 18 leap seconds. With 17 of them, second 17 of week 1930 is second
  // 0 of the UTC week, so the step falls on a UTC week boundary.
  static void StoreLeapSecondParameters() {
    UtcParameters& p = GetUtcParameters();
    p = UtcParameters{};
    p.leapSecondsBefore = 17;
    p.leapSecondsAfter = 18;
    p.referenceWeek = 1929;
    p.eventWeek = 1930;
    p.eventSecond = 17;
    p.valid = 1;
    // Computed last, because it covers the fields written above.
    p.checksum = int16_t(WordXorChecksum(&p, kUtcParametersCheckedHalfwords));
  }
};

TEST_F(GpsClockTest, GpsToUtcWithoutParametersMatchesDatetimeTable) {
  EXPECT_EQ(GetUtcMinusGpsSeconds(), kDefaultUtcMinusGpsSeconds);
  for (const UtcCase& c : kDefaultOffsetCases) ExpectUtc(c);
}

TEST_F(GpsClockTest, StoredParametersGiveTheLeapSecondsOfTheEvent) {
  StoreLeapSecondParameters();
  for (const UtcCase& c : kStoredParameterCases) {
    // GetUtcMinusGpsSeconds takes no time of its own, so the clock is put at each row's time
    // before converting.
    SetClock(int16_t(c.week), c.seconds);
    ExpectUtc(c);
  }
}

TEST_F(GpsClockTest, ParameterCorrectionA0IsApplied) {
  StoreLeapSecondParameters();
  GetUtcParameters().a0 = 0.5f;
  // Week 1931 lies after the event in week 1930, so 18 leap seconds count: -(18 + 0.5) = -18.5.
  SetClock(1931, 0);
  EXPECT_FLOAT_EQ(GetUtcMinusGpsSeconds(), -18.5);
}

TEST_F(GpsClockTest, AdvancesSevenTenthsOfASecondPerTickUnit) {
  SetClock(2000, 100.0);
  // The reset cleared all flags, so this bit comes from storing the time.
  EXPECT_NE(StatusFlags().load() & kStatusTimeValid, 0u);
  SetTickCounter(1000 + 10);  // ten periodic steps: 7 s
  int16_t week;
  int32_t seconds;
  GetGpsTime(week, seconds);
  EXPECT_EQ(week, 2000);
  EXPECT_EQ(seconds, 107);
  double exact;
  // Starts at a wrong value, so the 0 expected below has to be written by the read.
  uint32_t ms = 99;
  ReadGpsClock(week, exact, ms, false);
  EXPECT_DOUBLE_EQ(exact, 107.0);
  EXPECT_EQ(ms, 0u);
  // The counter goes back from 1010 to 1003, and the result is still measured from the stored
  // 100.0 at tick 1000: 102.1, cut to 102. The earlier reads have not moved that base.
  SetTickCounter(1000 + 3);  // 2.1 s
  GetGpsTime(week, seconds);
  EXPECT_EQ(seconds, 102);
}

TEST_F(GpsClockTest, EndOfWeekCarriesIntoTheNextWeek) {
  SetClock(2000, 604799.0);
  SetTickCounter(1000 + 2);  // 1.4 s later: 0.4 s into the next week
  int16_t week;
  int32_t seconds;
  GetGpsTime(week, seconds);
  EXPECT_EQ(week, 2001);
  EXPECT_EQ(seconds, 0);
  double exact;
  uint32_t ms;
  ReadGpsClock(week, exact, ms, true);
  EXPECT_EQ(week, 2001);
  // 604799 + 1.4 - 604800 leaves 0.4 only roughly, as doubles of that size lie about 1e-10 apart.
  EXPECT_NEAR(exact, 0.4, 1e-9);
}

TEST_F(GpsClockTest, StoringADamagedTimeIsRefused) {
  // A good time goes in first, so that a refused store shows as week 2100 and second 5000 left
  // unchanged.
  SetClock(2100, 5000.0);
  StoreGpsClock(std::numeric_limits<double>::quiet_NaN(), 2200);
  StoreGpsClock(1e300, 2200);
  int16_t week;
  int32_t seconds;
  GetGpsTime(week, seconds);
  EXPECT_EQ(week, 2100);
  EXPECT_EQ(seconds, 5000);
  StoreGpsClock(-10.0, 2100);  // normalised into the week before
  GetGpsTime(week, seconds);
  EXPECT_EQ(week, 2099);
  EXPECT_EQ(seconds, 604790);
}

TEST_F(GpsClockTest, DayOfYearAndNormalisation) {
  int year, dayOfYear, hours, minutes;
  double seconds;
  // Week 0 began on 6 January 1980 and days count from 1, hence day 6 for its first day.
  GpsTimeToDayOfYear(0, 86399.5, year, dayOfYear, hours, minutes, seconds);
  EXPECT_EQ(year, 1980);
  EXPECT_EQ(dayOfYear, 6);
  EXPECT_EQ(hours, 23);
  EXPECT_EQ(minutes, 59);
  EXPECT_DOUBLE_EQ(seconds, 59.5);
  GpsTimeToDayOfYear(2047, 604799, year, dayOfYear, hours, minutes, seconds);
  EXPECT_EQ(year, 2019);
  EXPECT_EQ(dayOfYear, 96);  // 2019-04-06
  int16_t week = 10;
  double s = -5.0;
  NormaliseWeekSeconds(week, s);
  EXPECT_EQ(week, 9);
  EXPECT_DOUBLE_EQ(s, 604795.0);
  // Week is still 9 from the step before; two whole weeks and one second make it 11 and 1.0.
  s = double(kSecondsPerWeek) * 2 + 1;
  NormaliseWeekSeconds(week, s);
  EXPECT_EQ(week, 11);
  EXPECT_DOUBLE_EQ(s, 1.0);
}

TEST_F(GpsClockTest, LocalTimeFollowsTheOffsetSetting) {
  WriteSetting(setting::LocalTimeOffset, int32_t{3600});
  int16_t week = 2000;
  double seconds = 604000.0;
  // 604000 + 3600 = 607600, which is 2800 s past the week's end at 604800.
  UtcToLocal(week, seconds);
  EXPECT_EQ(week, 2001);
  EXPECT_DOUBLE_EQ(seconds, 2800.0);
  LocalToUtc(week, seconds);
  EXPECT_EQ(week, 2000);
  EXPECT_DOUBLE_EQ(seconds, 604000.0);
}

// UTC time of day `utc` (GPS = UTC + 18 s) on a Monday of week 2000.
void SetUtcTimeOfDay(int32_t utc) { SetClock(2000, 86400.0 + utc + 18.0); }

TEST_F(GpsClockTest, LocalOffsetFromEnteredTimeRoundsToTheStep) {
  // The difference between entered and UTC time is taken the short way round midnight, then
  // rounded to the nearest step. 10:00 against 08:59:40 is 3620 s, giving 3600; 00:30 against
  // 23:30 is one hour ahead, not 23 behind; -700 s rounds to 0 but -1000 s to -1800.
  struct Case {
    int32_t utc, entered, step, offset;
  } cases[] = {
      {8 * 3600 + 59 * 60 + 40, 10 * 3600, 1800, 3600},
      {23 * 3600 + 30 * 60, 30 * 60, 1800, 3600},
      {12 * 3600, 12 * 3600 - 700, 1800, 0},
      {12 * 3600, 12 * 3600 - 1000, 1800, -1800},
      {1 * 3600, 23 * 3600, 3600, -7200},
      {12 * 3600, 12 * 3600, 0, 0},  // a zero step counts as 1
  };
  for (const Case& c : cases) {
    SetUtcTimeOfDay(c.utc);
    EXPECT_EQ(LocalOffsetFromEnteredTime(c.entered, c.step), c.offset) << c.utc << " " << c.entered;
  }
}

TEST_F(GpsClockTest, DateTimeFieldsInEachTimeFormat) {
  // GPS week 2048 second 50418 + 18: UTC 2019-04-07 14:00:18.
  const int16_t week = 2048;
  const double seconds = 14 * 3600 + 18 + 18;
  // Format 2 shows UTC with a U, 0 the 24-hour and 1 the 12-hour local time; the date starts at
  // column 12 in each. An offset of -14 h gives 00:00:18, written as 12 AM, and +11 h passes
  // midnight, so the date moves on too.
  struct Case {
    int32_t format, offset;
    const char* text;
  } cases[] = {
      {2, 0, "14:00:18U   07APR19"},
      {0, 0, "14:00:18    07APR19"},
      {1, 0, "02:00:18PM  07APR19"},
      {1, -14 * 3600, "12:00:18AM  07APR19"},
      {0, 11 * 3600, "01:00:18    08APR19"},
  };
  for (const Case& c : cases) {
    WriteSetting(setting::TimeFormat, c.format);
    WriteSetting(setting::LocalTimeOffset, c.offset);
    const auto text = FormatUtcDateTimeFields(week, seconds);
    // Built from pointer and size, so the text needs no terminating zero.
    EXPECT_EQ(std::string(text.data(), text.size()), c.text);
  }
}

TEST_F(GpsClockTest, DateTimeFieldsOfTheLastCentury) {
  WriteSetting(setting::TimeFormat, int32_t{2});
  const auto text = FormatUtcDateTimeFields(1000, 18.0);  // 1999-03-07 00:00:00 UTC
  EXPECT_EQ(std::string(text.data(), text.size()), "00:00:00U   07MAR99");
}

}  // namespace
}  // namespace ostrel
