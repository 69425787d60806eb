/*
 * Checks the split of a count of seconds into hours, minutes and seconds, where hours run on past
 * 24.
 */
#include "frame/base/time_units.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(TimeUnitsTest, SplitSecondsGivesHoursMinutesAndSeconds) {
  struct Case {
    int64_t seconds;
    int64_t hours;
    int32_t minutes;
    int32_t restSeconds;
  };
  const Case cases[] = {
      {0, 0, 0, 0},          {59, 0, 0, 59},          {60, 0, 1, 0},       {3599, 0, 59, 59},
      {3600, 1, 0, 0},       {86399, 23, 59, 59},     {90061, 25, 1, 1},   {359999, 99, 59, 59},
      {-61, 0, -1, -1},      {-3600, -1, 0, 0},       {int64_t{1} << 40, 305419896, 36, 16},
  };
  // Division truncates towards zero, so -61 gives 0, -1 and -1. The 2^40 case needs 64-bit
  // seconds.
  for (const Case& c : cases) {
    const ClockSplit split = SplitSeconds(c.seconds);
    EXPECT_EQ(split.hours, c.hours) << c.seconds;
    EXPECT_EQ(split.minutes, c.minutes) << c.seconds;
    EXPECT_EQ(split.seconds, c.restSeconds) << c.seconds;
  }
}

}  // namespace
}  // namespace ostrel
