/*
 * Keeps one process-wide atomic count; the relaxed operations make each access whole but order no
 * other memory around it.
 */
#include "frame/window/tick_counter.h"

#include <atomic>

namespace ostrel {
namespace {

std::atomic<uint32_t> tickCounter{0};

}  // namespace

void AdvanceTickCounter() { tickCounter.fetch_add(1, std::memory_order_relaxed); }

// The shift drops the top 8 bits, so this value wraps to 0 after 2^24 ticks.
uint32_t ReadTickCounter() { return tickCounter.load(std::memory_order_relaxed) << 8; }

uint32_t GetTickCounter() { return tickCounter.load(std::memory_order_relaxed); }

void SetTickCounter(uint32_t value) { tickCounter.store(value, std::memory_order_relaxed); }

}  // namespace ostrel
