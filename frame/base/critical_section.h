// Locks of the program. A CriticalSection is recursive: the thread that holds
// it may enter it again and must leave it as often; there is no time-out.
//
// Two global sections guard shared state:
//  - GlobalDataLock: alarm lists, navigation state and fix history, the
//    almanac and ephemeris store, waypoint and route stores, track log, map
//    containers, job-file and raw-data writes, map overlays and alarm
//    screens, and the PC link's data commands;
//  - ReceiverDataLock: raw receiver data and the closing of the raw-data file.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

namespace ostrel {

class CriticalSection {
 public:
  CriticalSection() = default;
  virtual ~CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() {
    mutex_.lock();
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  void Leave() {
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }
  // The calling thread holds the section (checks that nothing waits on the
  // GUI thread, or calls into the kit, under a lock).
  bool IsHeldByCurrentThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

 private:
  std::recursive_mutex mutex_;
  int depth_ = 0;  // changed only by the holder
  std::atomic<std::thread::id> owner_{};
};

// Enters on construction, leaves on destruction.
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(CriticalSection& section) : section_(section) { section_.Enter(); }
  ~CriticalSectionGuard() { section_.Leave(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  CriticalSection& section_;
};

// The two global sections. They exist from first use to the end of the
// process and are never destroyed, so a worker thread still running at exit
// never meets a dead lock object.
CriticalSection& GlobalDataLock();
CriticalSection& ReceiverDataLock();

void LockGlobalData();
void UnlockGlobalData();
void LockReceiverData();
void UnlockReceiverData();

}  // namespace ostrel
