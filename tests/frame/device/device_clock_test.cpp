/*
 * Checks how the local time offset is derived from two clock readings, and how the device clock is
 * set and read as GPS week and seconds. The offset table needs no clock at all. The other tests
 * choose a host zone and moment through Zone before they touch the device clock, and TearDown puts
 * back the process-wide state they changed.
 */
#include "frame/device/device_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace ostrel {
namespace {

win::CalendarTime At(int year, int month, int day, int hour, int minute, int second = 0) {
  win::CalendarTime t;
  t.year = static_cast<uint16_t>(year);
  t.month = static_cast<uint16_t>(month);
  t.day = static_cast<uint16_t>(day);
  t.hour = static_cast<uint16_t>(hour);
  t.minute = static_cast<uint16_t>(minute);
  t.second = static_cast<uint16_t>(second);
  return t;
}

// The offset is local minus UTC in seconds, positive east of Greenwich.
struct OffsetCase {
  const char* name;
  win::CalendarTime local;
  win::CalendarTime utc;
  int32_t offset;
};

TEST(LocalTimeOffsetTest, FromTwoClockReadings) {
  // Dates must count, not just times of day: 09:00 against 20:00 looks like -11 h, but with local
  // a day ahead it is +13 h. The readings may also straddle a second: 12:01:00 less 11:00:59 is
  // 3601 s and must give 3600.
  const OffsetCase cases[] = {
      {"+1 h across midnight", At(2024, 3, 10, 0, 30), At(2024, 3, 9, 23, 30), 3600},
      {"+1 h across the year end", At(2024, 1, 1, 0, 30), At(2023, 12, 31, 23, 30), 3600},
      {"+5:30", At(2024, 5, 1, 5, 30), At(2024, 5, 1, 0, 0), 19800},
      {"+5:45", At(2024, 5, 1, 23, 50), At(2024, 5, 1, 18, 5), 20700},
      {"-3:30 across midnight", At(2024, 2, 29, 20, 30), At(2024, 3, 1, 0, 0), -12600},
      {"+13:00", At(2024, 1, 2, 13, 0), At(2024, 1, 2, 0, 0), 46800},
      {"+13:00 across midnight", At(2024, 1, 2, 9, 0), At(2024, 1, 1, 20, 0), 46800},
      {"+13:45", At(2024, 6, 1, 13, 45), At(2024, 6, 1, 0, 0), 49500},
      {"+14:00", At(2024, 6, 1, 14, 0), At(2024, 6, 1, 0, 0), 50400},
      {"-12:00", At(2024, 6, 1, 0, 0), At(2024, 6, 1, 12, 0), -43200},
      {"readings a second apart", At(2024, 6, 1, 12, 1, 0), At(2024, 6, 1, 11, 0, 59), 3600},
      {"UTC", At(2024, 6, 1, 12, 0, 1), At(2024, 6, 1, 12, 0, 0), 0},
  };
  for (const OffsetCase& c : cases) EXPECT_EQ(LocalTimeOffsetFromClocks(c.local, c.utc), c.offset) << c.name;
}

// The device clock in a given host time zone at a given moment.
class DeviceClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string because a later setenv may invalidate the pointer from getenv.
    if (tz) savedTz_ = tz;
  }
  void TearDown() override {
    // An unset TZ is not the same as an empty one, hence the optional and the unsetenv.
    if (savedTz_) setenv("TZ", savedTz_->c_str(), 1); else unsetenv("TZ");
    tzset();
    win::SetHostTimeForTest(std::nullopt);
    win::ResetDeviceClock();
  }
  // POSIX zone strings count west as positive, so "IST-5:30" lies 5:30 ahead of UTC. The C library
  // is sure to take up the new TZ only after tzset.
  void Zone(const char* tz, int64_t unixMs) {
    setenv("TZ", tz, 1);
    tzset();
    win::SetHostTimeForTest(unixMs);
  }
  std::optional<std::string> savedTz_;
};

constexpr int64_t kJanuary2024 = 1704117600000;  // 2024-01-01 14:00:00 UTC

TEST_F(DeviceClockTest, OffsetOfTheHostZone) {
  Zone("IST-5:30", kJanuary2024);
  EXPECT_EQ(GetLocalTimeOffsetSeconds(), 19800);
  Zone("NZST-12NZDT,M9.5.0,M4.1.0/3", kJanuary2024);  // summer: +13, local date already the 2nd
  EXPECT_EQ(GetLocalTimeOffsetSeconds(), 46800);
  Zone("NST3:30", kJanuary2024);
  EXPECT_EQ(GetLocalTimeOffsetSeconds(), -12600);
}

TEST_F(DeviceClockTest, SetAndReadTheSystemClockAsGpsTime) {
  Zone("UTC0", kJanuary2024);
  // GPS week 2295 began on 2023-12-31; 2024-01-03 10:20:30.750 is day 3 of it.
  const double seconds = 3 * 86400 + 10 * 3600 + 20 * 60 + 30.75;
  // The time comes back as 10:20:30, so the week seconds are taken as UTC with no leap seconds
  // removed. The fraction .75 is exact in binary and gives 750 ms.
  ASSERT_TRUE(SetSystemClockFromWeekSeconds(2295, seconds));
  win::CalendarTime utc;
  win::GetDeviceSystemTime(utc);
  EXPECT_EQ(utc.year, 2024);
  EXPECT_EQ(utc.month, 1);
  EXPECT_EQ(utc.day, 3);
  EXPECT_EQ(utc.hour, 10);
  EXPECT_EQ(utc.minute, 20);
  EXPECT_EQ(utc.second, 30);
  EXPECT_EQ(utc.milliseconds, 750);
  int16_t week = 0;
  double back = 0;
  GetSystemClockWeekSeconds(week, back);
  EXPECT_EQ(week, 2295);
  EXPECT_EQ(back, 3 * 86400 + 10 * 3600 + 20 * 60 + 30);  // milliseconds dropped
}

TEST_F(DeviceClockTest, SetAndReadTheLocalClock) {
  Zone("IST-5:30", kJanuary2024);
  // 90000 s into the week is Monday 01:00 local; less the offset of 19800 s that leaves 70200 s,
  // which is 19:30 UTC on Sunday.
  ASSERT_TRUE(SetLocalClockFromGps(2295, 86400 + 3600));  // local 2024-01-01 01:00
  win::CalendarTime utc;
  win::GetDeviceSystemTime(utc);
  EXPECT_EQ(utc.day, 31);  // 2023-12-31 19:30 UTC
  EXPECT_EQ(utc.hour, 19);
  EXPECT_EQ(utc.minute, 30);
  int16_t week = 0;
  double seconds = 0;
  // Reading adds the offset again, so the value set must return, here within a second.
  GetLocalClockAsGps(week, seconds);
  EXPECT_EQ(week, 2295);
  EXPECT_NEAR(seconds, 86400 + 3600, 1.0);
}

}  // namespace
}  // namespace ostrel
