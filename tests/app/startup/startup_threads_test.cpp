// Start and stop of the program's worker threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "session/program_steps.h"
#include "app/startup/program_threads.h"
#include "tests/support/foreign_program.h"

namespace ostrel {
namespace {

// A thread body that ignores Stop until the test lets it go.
class StubbornRunnable : public Runnable {
 public:
  uint32_t Run() override {
    while (!release_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ended_ = true;  // the body's last touch of this object
    return 0;
  }
  void Stop() override { stopAsked_ = true; }
  void Release() { release_ = true; }
  bool StopAsked() const { return stopAsked_.load(); }
  bool Ended() const { return ended_.load(); }

 private:
  std::atomic<bool> release_{false};
  std::atomic<bool> stopAsked_{false};
  std::atomic<bool> ended_{false};
};

class QuickRunnable : public Runnable {
 public:
  uint32_t Run() override {
    while (!stop_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  }
  void Stop() override { stop_ = true; }

 private:
  std::atomic<bool> stop_{false};
};

TEST(StartupThreads, StoppedThreadEndsInTime) {
  QuickRunnable runnable;
  std::unique_ptr<WorkerThread> thread = StartProgramThread(&runnable, "quick", kThreadPriorityNormal);
  ASSERT_TRUE(thread->HasThread());
  EXPECT_TRUE(StopProgramThread(thread, kThreadStopWaitMs));
  EXPECT_EQ(thread, nullptr);
  EXPECT_TRUE(StopProgramThread(thread, kThreadStopWaitMs)) << "no thread: nothing to wait for";
}

TEST(StartupThreads, ThreadThatIgnoresStopIsReportedAbandoned) {
  // Outlives the abandoned thread, even past the end of the process's
  // statics (never destroyed); a fresh one each time the test runs in the
  // process (one released before would end at once).
  static auto* runnables = new std::deque<StubbornRunnable>;
  StubbornRunnable& runnable = runnables->emplace_back();
  std::unique_ptr<WorkerThread> thread = StartProgramThread(&runnable, "stubborn", kThreadPriorityNormal);
  EXPECT_FALSE(StopProgramThread(thread, 20));
  EXPECT_TRUE(runnable.StopAsked());
  EXPECT_EQ(thread, nullptr);
  // Let go, and see the body end, so that no thread of this test is left
  // running into the next test or the process's exit.
  runnable.Release();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!runnable.Ended() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  EXPECT_TRUE(runnable.Ended()) << "the released body ended";
}

TEST(StartupThreads, FailedStartIsRecorded) {
  ClearProgramSteps();
  int before = ThreadStartFailures();
  std::unique_ptr<WorkerThread> thread = StartProgramThread(nullptr, "missing", kThreadPriorityNormal);
  ASSERT_NE(thread, nullptr);
  EXPECT_FALSE(thread->HasThread());
  EXPECT_EQ(ThreadStartFailures(), before + 1);
  EXPECT_EQ(ProgramSteps(), std::vector<std::string>{"missing not started"});
  EXPECT_TRUE(StopProgramThread(thread, 10));
}

TEST(StartupThreads, ProgramLinksStartAndStop) {
  StartReceiverLink();
  StartPcLinkWorker();
  EXPECT_TRUE(HasReceiverLinkThread());
  EXPECT_TRUE(HasPcLinkWorker());
  EXPECT_TRUE(StopPcLinkWorker());
  EXPECT_TRUE(StopReceiverLink());
  EXPECT_FALSE(HasReceiverLinkThread());
  // Started again (a second run in the same process) they stop again.
  StartReceiverLink();
  EXPECT_TRUE(StopReceiverLink());
}

std::atomic<int> endedWith{-1};

TEST(StartupThreads, EndProcessNowGoesThroughTheTestHook) {
  SetProcessEndForTest([](int code) { endedWith = code; });
  EndProcessNow(3);
  SetProcessEndForTest(nullptr);
  EXPECT_EQ(endedWith.load(), 3);
}

TEST(StartupThreadsDeathTest, EndProcessNowEndsWithTheCode) {
  if (const std::string why = testing::SelfExecMissingUnderEmulator(); !why.empty()) GTEST_SKIP() << why;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndProcessNow(5), ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace ostrel
