/*
 * Collects the slots in use and sorts them by name under the global data lock, then publishes the
 * list under its own mutex; readers get a copy.
 */
#include "navigation/waypoint_name_index.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "frame/critical_section.h"
#include "navigation/waypoint_store.h"

namespace ostrel {
namespace {

constexpr int kUserWaypointSlots = 1000;

std::mutex indexMutex;
std::vector<int16_t> indexSlots;

}  // namespace

void WaypointNameIndex::Rebuild() {
  std::vector<int16_t> slots;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    const WaypointStore& store = GetWaypointStore();
    for (int16_t i = 0; i < kUserWaypointSlots; ++i) {
      if (store.slots[i].status != 0) slots.push_back(i);
    }
    // Stable, so slots with equal names stay in ascending slot order.
    std::stable_sort(slots.begin(), slots.end(), [&store](int16_t a, int16_t b) {
      return std::memcmp(store.slots[a].name, store.slots[b].name, sizeof store.slots[a].name) < 0;
    });
  }
  // The data lock is released by now, so readers never wait for the sort.
  std::lock_guard lock(indexMutex);
  indexSlots = std::move(slots);
}

std::vector<int16_t> WaypointNameIndex::Slots() {
  std::lock_guard lock(indexMutex);
  return indexSlots;
}

}  // namespace ostrel
