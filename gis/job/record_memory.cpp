/*
 * Counts the bytes charged to the open job in one atomic that stays at the i32 maximum instead of
 * wrapping.
 */
#include "gis/job/record_memory.h"

#include <atomic>
#include <limits>

namespace ostrel {
namespace {

std::atomic<int32_t> counter{0};

}  // namespace

int32_t RecordMemoryCounter() { return counter.load(); }

void ChargeRecordMemory(int64_t bytes) {
  if (bytes <= 0) return;
  int32_t now = counter.load();
  int32_t next;
  // A failed exchange reloads now, so the sum is made again from the other thread's value and no
  // charge is lost.
  do {
    int64_t sum = int64_t(now) + bytes;
    next = sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : int32_t(sum);
  } while (!counter.compare_exchange_weak(now, next));
}

void ResetRecordMemoryCounter() { counter.store(0); }

bool IsRecordMemoryExhausted() { return counter.load() >= kRecordMemoryLimit; }

}  // namespace ostrel
