#include "frame/base/atomic_section.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "frame/window/tick_counter.h"

namespace ostrel {
namespace {

TEST(AtomicSectionTest, NestsOnItsOwnThread) {
  AtomicToken outer = EnterAtomic();
  AtomicToken inner = EnterAtomic();
  EXPECT_EQ(inner, outer + 1);
  LeaveAtomic(inner);
  LeaveAtomic(outer);
  AtomicSection again;  // free again
}

// A read-modify-write with a pause in the middle loses updates unless the
// section excludes the other threads for its whole length.
TEST(AtomicSectionTest, ExcludesOtherThreads) {
  int counter = 0;
  auto worker = [&counter] {
    for (int i = 0; i < 2000; ++i) {
      AtomicSection atomic;
      AtomicSection nested;
      int value = counter;
      std::this_thread::yield();
      counter = value + 1;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 8000);
}

TEST(TickCounterTest, OnePeriodicStepIs256Units) {
  SetTickCounter(0);
  AdvanceTickCounter();
  AdvanceTickCounter();
  EXPECT_EQ(GetTickCounter(), 2u);
  EXPECT_EQ(ReadTickCounter(), 512u);
  SetTickCounter(0x01000001);  // the shifted value wraps in 32 bits
  EXPECT_EQ(ReadTickCounter(), 0x100u);
}

}  // namespace
}  // namespace ostrel
