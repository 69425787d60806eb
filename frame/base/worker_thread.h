// The program's threads. A WorkerThread runs a Runnable's Run on a new thread
// from the moment it is made; the Runnable's Stop asks Run to return soon.
//
// Owners always stop, wait, then delete:
//   thread->StopRunnable(); thread->Wait(9999); delete thread;
// Deleting a WorkerThread neither stops nor waits for its thread: a thread
// still running goes on, detached, on its runnable, which must outlive it.
// The wrapper never deletes its runnable.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace ostrel {

class Runnable {
 public:
  // The thread body; its result is the thread's exit code.
  virtual uint32_t Run() = 0;
  // Asks Run to return soon. Called from another thread; must not block.
  virtual void Stop() = 0;
  virtual ~Runnable() = default;
};

// The entry of every worker thread: runs the runnable and returns its result
// (the thread's exit code, which nothing of the program reads).
uint32_t ThreadStart(Runnable* runnable);

// Wait without a time limit.
inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

// Thread priorities of the device (0 is the most urgent, 3 the normal one).
inline constexpr int kThreadPriorityTimeCritical = 0;
inline constexpr int kThreadPriorityNormal = 3;

struct ThreadState;

// Holds one thread ("no thread" when its start failed). Closing the handle (on
// destruction) joins a thread that has ended and detaches one that still runs.
class ThreadHandle {
 public:
  ThreadHandle() = default;
  virtual ~ThreadHandle();
  ThreadHandle(const ThreadHandle&) = delete;
  ThreadHandle& operator=(const ThreadHandle&) = delete;

  bool HasThread() const { return state_ != nullptr; }

 protected:
  // Joins the thread once it has signalled its end (from any thread).
  void JoinEnded();

  std::shared_ptr<ThreadState> state_;
  std::thread thread_;

 private:
  std::mutex joinMutex_;
};

class WorkerThread : public ThreadHandle {
 public:
  // Starts the thread at once. When it cannot start (or runnable is null), the
  // object has no thread and nothing else reports it (Wait then returns false).
  explicit WorkerThread(Runnable* runnable);
  ~WorkerThread() override = default;

  // Waits up to ms milliseconds (kWaitForever: no limit) for the thread to
  // end; true only when it has ended. A real timed join: an ended thread is
  // joined before Wait returns true.
  bool Wait(uint32_t ms);
  // The host does not change thread priorities (that needs privileges the
  // program should not have): the priority is only recorded. True when there
  // is a thread.
  bool SetPriority(int priority);
  int Priority() const { return priority_; }
  // Calls the runnable's Stop.
  void StopRunnable();

 private:
  Runnable* runnable_;
  int priority_ = kThreadPriorityNormal;
};

}  // namespace ostrel
