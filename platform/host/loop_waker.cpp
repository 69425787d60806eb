// The waker thread.
#include "platform/host/loop_waker.h"

#include "platform/win/message_loop.h"

namespace ostrel::host {

LoopWaker::LoopWaker(uint32_t periodMs) : periodMs_(periodMs), thread_([this] { Run(); }) {}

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
    Clock::time_point until = Clock::time_point::max();
    if (periodMs_ > 0) until = Clock::now() + std::chrono::milliseconds(periodMs_);
    if (hasDeadline_) until = std::min(until, deadline_);
    if (until == Clock::time_point::max()) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, until);
    }
    if (stop_) break;
    const bool due = hasDeadline_ && Clock::now() >= deadline_;
    if (due) hasDeadline_ = false;
    if (due || (periodMs_ > 0 && Clock::now() >= until)) {
      lock.unlock();
      win::WakeMessageLoop();
      lock.lock();
    }
  }
}

}  // namespace ostrel::host
