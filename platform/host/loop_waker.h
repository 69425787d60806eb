// A helper thread that wakes the GUI thread's GetMessage after a requested
// delay (the end of a script's wait).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ostrel::host {

class LoopWaker {
 public:
  LoopWaker();
  ~LoopWaker();
  LoopWaker(const LoopWaker&) = delete;
  LoopWaker& operator=(const LoopWaker&) = delete;

  // Wakes the loop once after delayMs (an earlier request still stands).
  void WakeAfter(uint64_t delayMs);

 private:
  void Run();

  using Clock = std::chrono::steady_clock;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool hasDeadline_ = false;
  Clock::time_point deadline_;
  std::thread thread_;
};

}  // namespace ostrel::host
