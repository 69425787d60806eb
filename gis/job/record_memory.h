// The record memory counter: the bytes charged to the open job, its memory
// budget. Every reservation of a job-model array charges capacity x the
// element's size on the device, and every record object the reader or the job
// engine makes charges the record's size on the device (see job_records.h),
// never the host's sizeof, so the budget means here what it meant on the
// device. Nothing is credited back; JobDocument::Clear resets the counter
// between jobs.
//
// The GUI and receiver threads both charge it, so it is atomic.
#pragma once
#include <cstdint>

namespace ostrel {

// The budget: at this many bytes loading stops and logging is refused.
inline constexpr int32_t kRecordMemoryLimit = 5000000;

// RecordMemoryCounter.
int32_t RecordMemoryCounter();
// Adds bytes (saturating at the largest i32, so a hostile size never wraps).
void ChargeRecordMemory(int64_t bytes);
void ResetRecordMemoryCounter();
// The counter has reached kRecordMemoryLimit.
bool IsRecordMemoryExhausted();

}  // namespace ostrel
