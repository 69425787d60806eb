// AveragingStartTime: the GPS second of week at which the receiver's speed
// fell below 0.15 m/s, -1 while moving or without a position. The receiver
// decoder is its one writer; readers on other threads (the position pages)
// that want it restarted only ask, and the writer applies the request at
// its next fix, so no reader overwrites a value the writer just stored.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr int32_t kNotAveraging = -1;

int32_t GetAveragingStartTime();
// The writer's store.
void SetAveragingStartTime(int32_t secondsOfWeek);
// Asks the writer to set the start to 0.
void RequestAveragingRestart();
// For the writer: applies a pending request (start := 0); true when there
// was one.
bool ApplyAveragingRestartRequest();

}  // namespace ostrel
