/*
 * Runs small runnables on a worker thread and checks waiting, stopping, priority and what happens
 * when the wrapper goes away. One runnable loops until told to stop, the other ends by itself, and
 * both report through atomics that the test thread reads. Deleting a wrapper neither stops nor
 * waits for its thread, so a test with a looping runnable on its stack must stop it and wait
 * before returning.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <thread>

#include "frame/base/worker_thread.h"

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;

// Cuts off to whole milliseconds, so a result of 50 means that at least 50 have passed.
int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// True once done() holds; false when it still does not after ms.
bool Within(int ms, const std::function<bool()>& done) {
  // The condition is tested before the time, so one that already holds succeeds even with a limit
  // of 0.
  const Clock::time_point start = Clock::now();
  while (!done()) {
    if (MsSince(start) >= ms) return false;
    std::this_thread::yield();
  }
  return true;
}

// Runs until stopped, counting its rounds.
class LoopRunnable : public Runnable {
 public:
  // Looks at the stop flag once per round of about a millisecond, so it ends soon after a stop but
  // not at once. The finished flag is set after the last round.
  uint32_t Run() override {
    started = true;
    while (!stop) {
      ++rounds;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    finished = true;
    return 2;
  }
  void Stop() override { stop = true; }

  std::atomic<bool> started{false}, stop{false}, finished{false};
  std::atomic<int> rounds{0};
};

class QuickRunnable : public Runnable {
 public:
  uint32_t Run() override {
    ran = true;
    return 7;
  }
  // Has no effect on the run and just counts, which lets a test see how often the call was passed
  // on.
  void Stop() override { stopCalls++; }
  std::atomic<bool> ran{false};
  std::atomic<int> stopCalls{0};
};

TEST(WorkerThread, WaitOnAnEndedThreadReturnsTrueAtOnce) {
  QuickRunnable runnable;
  WorkerThread thread(&runnable);
  ASSERT_TRUE(thread.HasThread());
  EXPECT_TRUE(thread.Wait(kWaitForever));
  EXPECT_TRUE(runnable.ran);
  auto start = Clock::now();
  EXPECT_TRUE(thread.Wait(0));
  EXPECT_TRUE(thread.Wait(60000));
  // The bound is far below the 60000 ms allowed above, so a wait that slept out its time would
  // fail.
  EXPECT_LT(MsSince(start), 1000);
}

TEST(WorkerThread, WaitOnARunningThreadTimesOut) {
  LoopRunnable runnable;
  WorkerThread thread(&runnable);
  auto start = Clock::now();
  EXPECT_FALSE(thread.Wait(50));
  EXPECT_GE(MsSince(start), 50);
  EXPECT_FALSE(thread.Wait(0));
  EXPECT_FALSE(runnable.finished);
  // Needed before the endless wait below, which would otherwise never return.
  thread.StopRunnable();
  EXPECT_TRUE(thread.Wait(kWaitForever));
  EXPECT_TRUE(runnable.finished);
}

TEST(WorkerThread, StopOfARunnableThatEndedIsHarmless) {
  QuickRunnable runnable;
  {
    WorkerThread thread(&runnable);
    ASSERT_TRUE(thread.Wait(kWaitForever));
    thread.StopRunnable();
  }
  // The stop is passed on even though the run is over, and the count of 1 shows that destroying
  // the wrapper adds no second one.
  EXPECT_EQ(runnable.stopCalls, 1);
}

TEST(WorkerThread, DeletingTheWrapperLeavesTheThreadRunning) {
  // Outlives the wrapper, as the program's runnables do, even past the end
  // of the process's statics (never destroyed); a fresh one each time the
  // test runs in the process (one stopped before would end at once).
  static auto* runnables = new std::deque<LoopRunnable>;
  // A deque keeps references to its elements valid when more are added at the end, so runnables of
  // earlier rounds stay in place.
  LoopRunnable& runnable = runnables->emplace_back();
  auto* thread = new WorkerThread(&runnable);
  ASSERT_TRUE(Within(10000, [&] { return runnable.started.load(); }));
  delete thread;
  // Read after the deletion, so the three further rounds can't have been counted while the wrapper
  // still existed.
  const int before = runnable.rounds;
  EXPECT_TRUE(Within(10000, [&] { return runnable.rounds >= before + 3; })) << "the thread went on";
  EXPECT_FALSE(runnable.finished);
  // With the wrapper gone there is nothing to wait on, so the runnable is stopped directly and its
  // flag polled.
  runnable.Stop();
  EXPECT_TRUE(Within(10000, [&] { return runnable.finished.load(); }));
}

TEST(WorkerThread, PriorityIsRecorded) {
  LoopRunnable runnable;
  WorkerThread thread(&runnable);
  EXPECT_EQ(thread.Priority(), kThreadPriorityNormal);
  EXPECT_TRUE(thread.SetPriority(kThreadPriorityTimeCritical));
  EXPECT_EQ(thread.Priority(), kThreadPriorityTimeCritical);
  thread.StopRunnable();
  EXPECT_TRUE(thread.Wait(kWaitForever));
}

TEST(WorkerThread, WithoutARunnableThereIsNoThread) {
  WorkerThread thread(nullptr);
  EXPECT_FALSE(thread.HasThread());
  // With no thread to wait for the answer is false, the same as for a timeout.
  EXPECT_FALSE(thread.Wait(0));
  EXPECT_FALSE(thread.SetPriority(kThreadPriorityTimeCritical));
  thread.StopRunnable();
}

TEST(WorkerThread, ThreadStartReturnsTheRunResult) {
  QuickRunnable quick;
  // Called on the test's own thread: it runs the runnable to its end and hands back the 7.
  EXPECT_EQ(ThreadStart(&quick), 7u);
}

TEST(WorkerThread, TwoThreadsMayWaitForTheSameThread) {
  LoopRunnable runnable;
  WorkerThread thread(&runnable);
  std::atomic<int> ended{0};
  // Each successful wait adds 1, so a total of 2 shows that one waiter does not use up the
  // thread's end for the other, whichever comes first.
  std::thread a([&] { ended += thread.Wait(kWaitForever); });
  std::thread b([&] { ended += thread.Wait(kWaitForever); });
  thread.StopRunnable();
  a.join();
  b.join();
  EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace ostrel
