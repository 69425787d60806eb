// StatusFlags: the start value from a stored fix and the clock's state, and
// bits set and cleared from many threads at once. The start-up form that
// asks the current fix is the fix store's (position_fix_test.cpp).
#include "frame/base/status_flags.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ostrel {
namespace {

TEST(StatusFlagsTest, StartValueFollowsFixAndClock) {
  struct Case {
    bool fix, clock;
    uint32_t expected;
  } cases[] = {{false, false, 0x4080}, {true, false, 0x0081}, {false, true, 0x4090},
               {true, true, 0x0091}};
  for (const Case& c : cases) {
    StatusFlags().store(0xFFFFFFFFu);
    InitStatusFlags(c.fix, c.clock);
    EXPECT_EQ(StatusFlags().load(), c.expected);
  }
}

TEST(StatusFlagsTest, BitsSetAndClearedFromManyThreadsAreNotLost) {
  InitStatusFlags(false, false);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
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
