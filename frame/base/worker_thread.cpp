/*
 * Runs a Runnable on a std::thread and lets the owner wait for its end with a time limit. As
 * std::thread has no timed join, the thread sets done in the shared state after Run returns, and
 * Wait sleeps on that flag before it joins.
 */
#include "frame/base/worker_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace ostrel {

// Shared by the wrapper and its thread, so that either may go first.
struct ThreadState {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
};

uint32_t ThreadStart(Runnable* runnable) { return runnable->Run(); }

ThreadHandle::~ThreadHandle() {
  std::lock_guard joinLock(joinMutex_);
  if (!thread_.joinable()) return;
  bool done = false;
  {
    std::lock_guard lock(state_->mutex);
    done = state_->done;
  }
  if (done) {
    // Run has already returned, so this join is short.
    thread_.join();
  } else {
    thread_.detach();
  }
}

// The joinable check under joinMutex_ lets several waiters succeed: the first joins, the later
// ones find nothing left to join.
void ThreadHandle::JoinEnded() {
  std::lock_guard joinLock(joinMutex_);
  if (thread_.joinable()) thread_.join();
}

WorkerThread::WorkerThread(Runnable* runnable) : runnable_(runnable) {
  if (runnable == nullptr) return;
  auto state = std::make_shared<ThreadState>();
  try {
    thread_ = std::thread([state, runnable] {
      ThreadStart(runnable);
      std::lock_guard lock(state->mutex);
      state->done = true;
      state->ended.notify_all();
    });
    // Set only once the thread exists; a null state_ is what Wait and SetPriority take for "no
    // thread".
    state_ = state;
  } catch (const std::system_error&) {
    state_.reset();
  }
}

bool WorkerThread::Wait(uint32_t ms) {
  if (!state_) return false;
  {
    std::unique_lock lock(state_->mutex);
    auto isDone = [this] { return state_->done; };
    if (ms == kWaitForever) {
      state_->ended.wait(lock, isDone);
    } else if (!state_->ended.wait_for(lock, std::chrono::milliseconds(ms), isDone)) {
      return false;
    }
  }
  JoinEnded();
  return true;
}

bool WorkerThread::SetPriority(int priority) {
  if (!state_) return false;
  priority_ = priority;
  return true;
}

void WorkerThread::StopRunnable() {
  if (runnable_ != nullptr) runnable_->Stop();
}

}  // namespace ostrel
