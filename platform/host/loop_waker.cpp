// The waker thread.
#include "platform/host/loop_waker.h"

#include "platform/win/message_loop.h"

namespace ostrel::host {

// Keeps one thread that sleeps until a deadline and then wakes the message loop. WakeAfter sets
// the deadline under mutex_ and notifies; Run clears it before the wake, so each request fires
// once. The destructor sets stop_ and joins.
LoopWaker::LoopWaker() : thread_([this] { Run(); }) {}

LoopWaker::~LoopWaker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void LoopWaker::WakeAfter(uint64_t delayMs) {
  const Clock::time_point when = Clock::now() + std::chrono::milliseconds(delayMs);
  {
    std::lock_guard lock(mutex_);
    if (hasDeadline_ && deadline_ <= when) return;
    hasDeadline_ = true;
    deadline_ = when;
  }
  changed_.notify_all();
}

void LoopWaker::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (hasDeadline_) {
      changed_.wait_until(lock, deadline_);
    } else {
      changed_.wait(lock);
    }
    if (stop_) break;
    if (hasDeadline_ && Clock::now() >= deadline_) {
      hasDeadline_ = false;
      // Unlocked during the call, so that WakeAfter need not wait for it.
      lock.unlock();
      win::WakeMessageLoop();
      lock.lock();
    }
  }
}

}  // namespace ostrel::host
