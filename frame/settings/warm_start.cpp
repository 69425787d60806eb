/*
 * Keeps the marker in one atomic word, so threads can test and set it without a lock.
 */
#include "frame/settings/warm_start.h"

#include <atomic>

namespace ostrel {
namespace {

constexpr uint32_t kWarmStartMarkerValue = 0x57A2C0DE;

std::atomic<uint32_t> warmStartMarker{0};

}  // namespace

bool IsWarmStartMarkerSet() { return warmStartMarker.load() == kWarmStartMarkerValue; }

// A flag of 0x10000 clears the marker.
void SetWarmStartMarker(uint32_t flag) { warmStartMarker.store((flag & 0xFFFF) != 0 ? kWarmStartMarkerValue : 0); }

}  // namespace ostrel
