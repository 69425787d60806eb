/*
 * Checks that the device's clock is an offset laid over the host's clock, which a program can set
 * without touching the host. The fixture pins the time zone at UTC+9 and the host time at kHostMs,
 * so expected fields can be written out by hand. Tests set a time in UTC or local form and read it
 * back in both. Host time, offset and TZ are process-wide, so TearDown has to undo all three.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/win/device_clock.h"

namespace ostrel::win {
namespace {

// 2024-05-06 07:08:09.010 UTC, a Monday.
constexpr int64_t kHostMs = 1714979289010;

// dayOfWeek is left unset, so a test that sets the clock from these fields shows that the weekday
// read back is worked out from the date.
CalendarTime Fields(int year, int month, int day, int hour, int minute, int second, int ms) {
  CalendarTime t;
  t.year = uint16_t(year);
  t.month = uint16_t(month);
  t.day = uint16_t(day);
  t.hour = uint16_t(hour);
  t.minute = uint16_t(minute);
  t.second = uint16_t(second);
  t.milliseconds = uint16_t(ms);
  return t;
}

void ExpectFields(const CalendarTime& t, const CalendarTime& want, int dayOfWeek) {
  EXPECT_EQ(t.year, want.year);
  EXPECT_EQ(t.month, want.month);
  EXPECT_EQ(t.day, want.day);
  EXPECT_EQ(t.hour, want.hour);
  EXPECT_EQ(t.minute, want.minute);
  EXPECT_EQ(t.second, want.second);
  EXPECT_EQ(t.milliseconds, want.milliseconds);
  EXPECT_EQ(t.dayOfWeek, dayOfWeek);
}

class DeviceClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned. An unset TZ is kept as
    // nullopt, apart from an empty one, so that TearDown can unset it again.
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "JST-9", 1);  // UTC+9 without daylight time; needs no zone files
    tzset();
    SetHostTimeForTest(kHostMs);
    ResetDeviceClock();
  }
  void TearDown() override {
    ResetDeviceClock();
    SetHostTimeForTest(std::nullopt);
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> savedTz_;
};

TEST_F(DeviceClockTest, WithoutAnOffsetTheDeviceShowsTheHostTime) {
  CalendarTime t;
  GetDeviceSystemTime(t);
  ExpectFields(t, Fields(2024, 5, 6, 7, 8, 9, 10), 1);
  GetDeviceLocalTime(t);
  ExpectFields(t, Fields(2024, 5, 6, 16, 8, 9, 10), 1);
}

TEST_F(DeviceClockTest, SystemTimeSetIsReadBackAndKeepsRunningWithTheHost) {
  ASSERT_TRUE(SetDeviceSystemTime(Fields(2010, 3, 4, 5, 6, 7, 890)));
  CalendarTime t;
  GetDeviceSystemTime(t);
  ExpectFields(t, Fields(2010, 3, 4, 5, 6, 7, 890), 4);
  GetDeviceLocalTime(t);
  ExpectFields(t, Fields(2010, 3, 4, 14, 6, 7, 890), 4);
  // The offset stays as it was set, so 1500 ms more on the host moves the device from 7.890 s to
  // 9.390 s.
  SetHostTimeForTest(kHostMs + 1500);
  GetDeviceSystemTime(t);
  ExpectFields(t, Fields(2010, 3, 4, 5, 6, 9, 390), 4);
}

TEST_F(DeviceClockTest, LocalTimeSetAcrossMidnightGivesTheDayBeforeInUtc) {
  // 08:30 at UTC+9 is 23:30 UTC of the day before, which here changes the month and year too.
  ASSERT_TRUE(SetDeviceLocalTime(Fields(2021, 1, 1, 8, 30, 0, 250)));
  CalendarTime t;
  GetDeviceSystemTime(t);
  ExpectFields(t, Fields(2020, 12, 31, 23, 30, 0, 250), 4);
  GetDeviceLocalTime(t);
  ExpectFields(t, Fields(2021, 1, 1, 8, 30, 0, 250), 5);
}

TEST_F(DeviceClockTest, MomentsBefore1970KeepTheirMilliseconds) {
  // This is -500 ms from the epoch. Rounding toward zero would give second 0 and -500 ms; rounding
  // down gives second -1 and 500 ms, the fields expected here.
  ASSERT_TRUE(SetDeviceSystemTime(Fields(1969, 12, 31, 23, 59, 59, 500)));
  CalendarTime t;
  GetDeviceSystemTime(t);
  ExpectFields(t, Fields(1969, 12, 31, 23, 59, 59, 500), 3);
}

// Past 2038 (where a 32-bit time_t ends: 2038-01-19 03:14:07 UTC) the
// device's clock, set in UTC or in local time, reads back the same, on a
// 32-bit build too.
TEST_F(DeviceClockTest, MomentsPast2038AreSetAndReadBack) {
  const struct {
    CalendarTime utc;
    CalendarTime local;
    int dayOfWeek;
  } cases[] = {
      {Fields(2038, 1, 19, 3, 14, 8, 0), Fields(2038, 1, 19, 12, 14, 8, 0), 2},  // one second past
      {Fields(2040, 2, 29, 15, 0, 0, 5), Fields(2040, 3, 1, 0, 0, 0, 5), 3},     // a leap day
      {Fields(2106, 2, 7, 6, 28, 16, 0), Fields(2106, 2, 7, 15, 28, 16, 0), 0},  // past 32 unsigned bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utc.year);
    ASSERT_TRUE(SetDeviceSystemTime(c.utc));
    CalendarTime t;
    GetDeviceSystemTime(t);
    ExpectFields(t, c.utc, c.dayOfWeek);
    GetDeviceLocalTime(t);
    // The dates differ in the 2040 case: 15:00 UTC plus nine hours is midnight of March 1, so
    // weekday 3 becomes 4. The modulo would take Saturday 6 to Sunday 0.
    ExpectFields(t, c.local, c.local.day == c.utc.day ? c.dayOfWeek : (c.dayOfWeek + 1) % 7);
    // Without this reset the offset of the first set would still give the right answer and hide a
    // local set that did nothing.
    ResetDeviceClock();
    ASSERT_TRUE(SetDeviceLocalTime(c.local));
    GetDeviceSystemTime(t);
    ExpectFields(t, c.utc, c.dayOfWeek);
  }
}

// ostrel --clock: the host's clock as the program reads it stands at the
// moment given; the device's own offset still applies on top.
TEST_F(DeviceClockTest, AHostClockHeldAtAMomentStandsThere) {
  HoldHostClockAt(1780306200000);  // 2026-06-01 09:30:00 UTC, a Monday
  CalendarTime t;
  GetDeviceSystemTime(t);
  ExpectFields(t, Fields(2026, 6, 1, 9, 30, 0, 0), 1);
  GetDeviceLocalTime(t);
  ExpectFields(t, Fields(2026, 6, 1, 18, 30, 0, 0), 1);
  ASSERT_TRUE(SetDeviceSystemTime(Fields(2030, 1, 2, 3, 4, 5, 0)));
  GetDeviceSystemTime(t);
  ExpectFields(t, Fields(2030, 1, 2, 3, 4, 5, 0), 3);
  ResetDeviceClock();
  HoldHostClockAt(std::nullopt);
  // With the hold lifted the real clock shows through, not the kHostMs of SetUp.
  GetDeviceSystemTime(t);
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_EQ(t.year, int(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(
                             std::chrono::sys_seconds(std::chrono::seconds(now)))).year()));
}

TEST_F(DeviceClockTest, FieldsThatNameNoMomentAreRefusedAndChangeNothing) {
  ASSERT_TRUE(SetDeviceSystemTime(Fields(2020, 2, 29, 0, 0, 0, 0)));  // a leap day
  // The offset is not zero here, so a refused set that cleared it would be noticed too. Years 1600
  // and 30828 lie just outside the range SYSTEMTIME allows, 1601 to 30827.
  int64_t offset = DeviceClockOffsetMs();
  const CalendarTime bad[] = {
      Fields(2021, 2, 29, 0, 0, 0, 0), Fields(2021, 13, 1, 0, 0, 0, 0), Fields(2021, 0, 1, 0, 0, 0, 0),
      Fields(2021, 4, 31, 0, 0, 0, 0), Fields(2021, 1, 0, 0, 0, 0, 0),  Fields(2021, 1, 1, 24, 0, 0, 0),
      Fields(2021, 1, 1, 0, 60, 0, 0), Fields(2021, 1, 1, 0, 0, 60, 0), Fields(2021, 1, 1, 0, 0, 0, 1000),
      Fields(1600, 1, 1, 0, 0, 0, 0),  Fields(30828, 1, 1, 0, 0, 0, 0),
  };
  for (const CalendarTime& t : bad) {
    EXPECT_FALSE(SetDeviceSystemTime(t)) << t.year << "-" << t.month << "-" << t.day;
    EXPECT_FALSE(SetDeviceLocalTime(t));
  }
  EXPECT_EQ(DeviceClockOffsetMs(), offset);
}

TEST_F(DeviceClockTest, TheHostClockIsNeverChanged) {
  // The pinned time is lifted to put the real system clock under test: had the set reached it, the
  // host year read below would be 2001.
  SetHostTimeForTest(std::nullopt);
  ASSERT_TRUE(SetDeviceSystemTime(Fields(2001, 1, 1, 0, 0, 0, 0)));
  std::time_t host = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&host, &tm);
  EXPECT_GE(tm.tm_year + 1900, 2024);
  CalendarTime t;
  GetDeviceSystemTime(t);
  EXPECT_EQ(t.year, 2001);
  ResetDeviceClock();
  GetDeviceSystemTime(t);
  EXPECT_GE(t.year, 2024);
}

}  // namespace
}  // namespace ostrel::win
