// The start-up form of the status word's start value: it asks the current
// fix block whether a valid fix is stored and the GPS clock whether it is set.
#include "navigation/fix/position_fix.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/base/status_flags.h"
#include "frame/time/gps_clock.h"

namespace ostrel {
namespace {

TEST(StatusFlagsTest, StartUpFormAsksTheCurrentFixAndTheClock) {
  std::memset(&GetCurrentFixBlock(), 0, sizeof(CurrentFixBlock));
  GetGpsClockRecord().set = 0;
  InitStatusFlags();
  EXPECT_EQ(StatusFlags().load(), 0x4080u);
  GetCurrentFixBlock().fix.valid = 1;
  GetGpsClockRecord().set = 1;
  InitStatusFlags();
  EXPECT_EQ(StatusFlags().load(), 0x0091u);
  std::memset(&GetCurrentFixBlock(), 0, sizeof(CurrentFixBlock));
  GetGpsClockRecord().set = 0;
}

}  // namespace
}  // namespace ostrel
