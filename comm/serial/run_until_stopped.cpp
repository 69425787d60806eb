/*
 * Parks a thread on a flag that stays set until Rearm; until then a further Run returns at once.
 */
#include "comm/serial/run_until_stopped.h"

namespace ostrel {

uint32_t RunUntilStopped::Run() {
  std::unique_lock lock(mutex_);
  stopped_.wait(lock, [this] { return stop_; });
  return 0;
}

void RunUntilStopped::Stop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  stopped_.notify_all();
}

void RunUntilStopped::Rearm() {
  std::lock_guard lock(mutex_);
  stop_ = false;
}

}  // namespace ostrel
