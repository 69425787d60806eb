// Wakes the threads that wait for received bytes on the hub's ports (the PC
// link worker, XMODEM, WaitByteB) instead of letting them poll the rings:
// each hub ring notifies the signal when its reader has put bytes in, and
// whoever ends a wait early (a stop, an abort) notifies it after setting its
// flag. A waiter states what it waits for as a test that is made under the
// signal's lock, so a notification between the test and the sleep is never
// lost.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ostrel {

class InputSignal {
 public:
  using Clock = std::chrono::steady_clock;

  // Call after the state that waiters test has changed.
  void Notify() {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
  }

  // Sleeps until ready() holds.
  template <typename Ready>
  void Wait(Ready ready) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, ready);
  }

  // Sleeps until ready() holds or the deadline passes; ready()'s last answer.
  template <typename Ready>
  bool WaitUntil(Clock::time_point deadline, Ready ready) {
    std::unique_lock lock(mutex_);
    while (!ready()) {
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return ready();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// The one signal of all hub ports.
InputSignal& HubInputSignal();

}  // namespace ostrel
