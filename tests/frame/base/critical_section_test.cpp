/*
 * Exercises a recursive lock and two global ones by sending a second thread against them. The
 * helper thread enters the section, notes it and leaves, and its owner joins it on destruction. A
 * lock left held by mistake therefore makes a test hang at the end of a scope instead of failing
 * an expectation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "frame/base/critical_section.h"

namespace ostrel {
namespace {

// Starts a thread that enters the section and notes when it got in.
class Contender {
 public:
  explicit Contender(CriticalSection& section)
      : thread_([this, &section] {
          section.Enter();
          entered_ = true;
          section.Leave();
        }) {}
  ~Contender() { thread_.join(); }
  bool Entered() const { return entered_; }

 private:
  // Declared before the thread so that it is initialised before the thread can write to it.
  std::atomic<bool> entered_{false};
  std::thread thread_;
};

TEST(CriticalSection, IsRecursiveForItsOwnerAndExcludesOthers) {
  CriticalSection section;
  section.Enter();
  section.Enter();  // does not block
  {
    Contender other(section);
    section.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(other.Entered());  // still held once
    // Must come before the scope ends, because the destructor joins a thread that still waits for
    // this second leave.
    section.Leave();
  }
}

TEST(CriticalSection, GlobalDataLockTwiceOnOneThreadDoesNotBlock) {
  LockGlobalData();
  LockGlobalData();
  LockReceiverData();
  LockReceiverData();
  UnlockReceiverData();
  UnlockReceiverData();
  UnlockGlobalData();
  UnlockGlobalData();
  Contender other(GlobalDataLock());
}

TEST(CriticalSection, GlobalLocksAreTwoDistinctSections) {
  EXPECT_NE(&GlobalDataLock(), &ReceiverDataLock());
  EXPECT_EQ(&GlobalDataLock(), &GlobalDataLock());
  LockReceiverData();
  {
    Contender other(GlobalDataLock());  // not held: gets in while the other lock is held
  }
  UnlockReceiverData();
}

TEST(CriticalSection, GuardLeavesOnScopeExit) {
  CriticalSection section;
  {
    CriticalSectionGuard outer(section);
    CriticalSectionGuard inner(section);
  }
  Contender other(section);
}

TEST(CriticalSection, CountsStayExactUnderContention) {
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&counter] {
      for (int i = 0; i < 20000; ++i) {
        LockGlobalData();
        // The separate read and write would lose updates if two threads overlapped; 4 threads
        // times 20000 rounds must give exactly 80000.
        long seen = counter;
        counter = seen + 1;
        UnlockGlobalData();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

}  // namespace
}  // namespace ostrel
