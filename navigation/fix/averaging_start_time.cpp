/*
 * Holds the start time and a pending restart flag in two separate atomics, so neither side needs a
 * lock.
 */
#include "navigation/fix/averaging_start_time.h"

#include <atomic>

namespace ostrel {
namespace {

std::atomic<int32_t> startTime{kNotAveraging};
std::atomic<bool> restartRequested{false};

}  // namespace

int32_t GetAveragingStartTime() { return startTime.load(); }

void SetAveragingStartTime(int32_t secondsOfWeek) { startTime.store(secondsOfWeek); }

void RequestAveragingRestart() { restartRequested.store(true); }

bool ApplyAveragingRestartRequest() {
  // The exchange reads and clears the flag in one step, so a request arriving meanwhile stays
  // pending for the next call.
  if (!restartRequested.exchange(false)) return false;
  startTime.store(0);
  return true;
}

}  // namespace ostrel
