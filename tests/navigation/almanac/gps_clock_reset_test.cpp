// The GPS clock's reset: to Wednesday 09:00 of the week after the default
// week (the built-in almanac's), not set, when forced or when the clock is
// damaged; an intact clock stays without force.
#include "navigation/almanac/gps_clock_reset.h"

#include <gtest/gtest.h>

#include "frame/base/gps_time.h"
#include "frame/base/status_flags.h"
#include "frame/time/gps_clock.h"
#include "frame/window/tick_counter.h"
#include "navigation/almanac/default_almanac.h"
#include "tests/navigation/nav_test_support.h"

namespace ostrel {
namespace {

class GpsClockResetTest : public ::testing::Test {
 protected:
  void SetUp() override { nav_test::ResetNavigationWorld(); }
  void TearDown() override { nav_test::ResetNavigationWorld(); }
};

TEST_F(GpsClockResetTest, ResetGivesThePositiveDefaultWeekAndNotSet) {
  int16_t week;
  int32_t seconds;
  GetGpsTime(week, seconds);
  EXPECT_EQ(week, kDefaultAlmanacWeek - 1);
  EXPECT_GT(week, 0);
  EXPECT_EQ(seconds, 291600);
  EXPECT_FALSE(IsGpsClockSet());
  SetTickCounter(1000 + 10);
  GetGpsTime(week, seconds);
  EXPECT_EQ(seconds, 291607);
  int year, month, day, hour, minute;
  double second;
  GpsTimeToCalendar(week, seconds, year, month, day, hour, minute, second);
  EXPECT_GE(year, 2003);  // a plausible date, never a negative day count
}

TEST_F(GpsClockResetTest, ResetWithoutForceKeepsAnIntactClock) {
  nav_test::SetClock(2100, 5000.0);
  StatusFlags().fetch_or(kStatusGpsTimeKnown);
  EXPECT_EQ(ResetGpsClock(0), 0);
  EXPECT_TRUE(IsGpsClockSet());
  GetGpsClockRecord().seconds = 1.0;  // damaged: checksum no longer holds
  EXPECT_EQ(ResetGpsClock(0), 1);
  EXPECT_FALSE(IsGpsClockSet());
  EXPECT_EQ(StatusFlags().load() & (kStatusTimeValid | kStatusGpsTimeKnown), 0u);
}

}  // namespace
}  // namespace ostrel
