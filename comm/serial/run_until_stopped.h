// A runnable whose Run only waits until Stop asks it to return: the body of
// the link threads until their protocols run in them. Stop never blocks and
// always ends the wait, also when it comes before Run starts.
#pragma once
#include <condition_variable>
#include <mutex>

#include "frame/base/worker_thread.h"

namespace ostrel {

class RunUntilStopped : public Runnable {
 public:
  uint32_t Run() override;
  void Stop() override;
  // Makes the runnable ready for a new thread (before it is started again).
  void Rearm();

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
};

}  // namespace ostrel
