/*
 * Checks the start value InitStatusFlags gives the shared status word, from explicit arguments and
 * from the stored fix and clock, and that atomic bit changes from several threads survive each
 * other.
 */
#include "frame/base/status_flags.h"

#include "frame/time/gps_clock.h"
#include "navigation/fix/position_fix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

TEST(StatusFlagsTest, StartValueFollowsFixAndClock) {
  struct Case {
    bool fix, clock;
    // Neither gives 0x4080; a fix swaps 0x4000 for 0x0001, and a set clock adds 0x0010.
    uint32_t expected;
  } cases[] = {{false, false, 0x4080}, {true, false, 0x0081}, {false, true, 0x4090},
               {true, true, 0x0091}};
  for (const Case& c : cases) {
    // Filled with ones first, so a start value merely or-ed in would fail.
    StatusFlags().store(0xFFFFFFFFu);
    InitStatusFlags(c.fix, c.clock);
    EXPECT_EQ(StatusFlags().load(), c.expected);
  }
}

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

TEST(StatusFlagsTest, BitsSetAndClearedFromManyThreadsAreNotLost) {
  InitStatusFlags(false, false);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      // One bit per thread, 0x100000 to 0x800000; together they make the 0xF00000 expected after
      // the joins.
      uint32_t bit = 0x100000u << t;
      for (int i = 0; i < 20000; ++i) {
        StatusFlags().fetch_or(bit);
        StatusFlags().fetch_and(~bit);
      }
      StatusFlags().fetch_or(bit);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(StatusFlags().load(), 0x4080u | 0xF00000u);
}

}  // namespace
}  // namespace ostrel
