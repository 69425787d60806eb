/*
 * Keeps a sorted array of slot numbers, not of names: comparisons read the names from the waypoint
 * store at that moment, so a name changed there leaves the order stale until Sort or Rebuild runs.
 * Insert, RemoveAt and Remove shift the ids so the list stays dense and ordered. FindByPrefix and
 * SlotAt lead from a name to a position to a slot; a position may mean another waypoint once
 * GlobalDataLock is released between the two.
 */
#include "navigation/stores/waypoint_name_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "frame/base/critical_section.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

struct NameIndex {
  int16_t count;
  int16_t ids[kWaypointNameIndexCapacity];
};

NameIndex nameIndex{};

const char* NameOf(int16_t id) { return GetWaypointStore().slots[id].name; }

int CompareNames(const char* a, const char* b, size_t n = kWaypointNameLength) { return std::memcmp(a, b, n); }

bool SlotInUse(int i) { return IsWaypointInUse(GetWaypointStore().slots[i].status); }

// One insertion-sort pass over the ids `gap` apart.
void NameGapPass(int gap) {
  for (int i = gap; i < nameIndex.count; ++i) {
    const int16_t id = nameIndex.ids[i];
    int j = i;
    for (; j >= gap && CompareNames(NameOf(nameIndex.ids[j - gap]), NameOf(id)) > 0; j -= gap)
      nameIndex.ids[j] = nameIndex.ids[j - gap];
    nameIndex.ids[j] = id;
  }
}

}  // namespace

// The record of id is not read here, so its slot must hold this same name, or the list is out of
// order for later searches.
bool WaypointNameIndex::Insert(const char* name, int16_t id) {
  if (id < 0 || id >= kUserWaypointSlots) return false;
  char key[kWaypointNameLength];
  MakeWaypointNameKey(name, key);
  CriticalSectionGuard lock(GlobalDataLock());
  if (nameIndex.count >= kWaypointNameIndexCapacity) return false;
  // With the names A, B, B, C and the key B, p stops at 3, behind both equals.
  int p = 0;
  while (p < nameIndex.count && CompareNames(NameOf(nameIndex.ids[p]), key) <= 0) ++p;
  // The ranges overlap by all but one element, so the move runs from the back.
  std::copy_backward(nameIndex.ids + p, nameIndex.ids + nameIndex.count, nameIndex.ids + nameIndex.count + 1);
  nameIndex.ids[p] = id;
  ++nameIndex.count;
  return true;
}

void WaypointNameIndex::RemoveAt(int p) {
  CriticalSectionGuard lock(GlobalDataLock());
  if (p < 0 || p >= nameIndex.count) return;
  std::copy(nameIndex.ids + p + 1, nameIndex.ids + nameIndex.count, nameIndex.ids + p);
  --nameIndex.count;
}

void WaypointNameIndex::Remove(int16_t id) {
  CriticalSectionGuard lock(GlobalDataLock());
  // std::remove keeps the remaining ids in order, so no sort is needed.
  int16_t* end = std::remove(nameIndex.ids, nameIndex.ids + nameIndex.count, id);
  nameIndex.count = static_cast<int16_t>(end - nameIndex.ids);
}

void WaypointNameIndex::Rebuild() {
  CriticalSectionGuard lock(GlobalDataLock());
  nameIndex.count = 0;
  for (int16_t i = 0; i < kUserWaypointSlots; ++i)
    if (SlotInUse(i)) nameIndex.ids[nameIndex.count++] = i;
  // Sort enters GlobalDataLock again while it is held here, so the lock must admit its owner
  // twice.
  Sort();
}

void WaypointNameIndex::Sort() {
  CriticalSectionGuard lock(GlobalDataLock());
  // 1000 ids give 10 bits and the gaps 511, 255, down to 1; an empty or one-entry list gives gap 0
  // and no pass.
  const int bits = std::bit_width(static_cast<unsigned>(nameIndex.count));
  for (int gap = (1 << std::max(bits - 1, 0)) - 1; gap > 0; gap /= 2) NameGapPass(gap);
}

// A list sorted on all 8 bytes is also sorted on any shorter prefix, so halving works for every n.
// A miss leaves p unchanged.
bool WaypointNameIndex::FindByPrefix(const char* name, int& p, int n) {
  char key[kWaypointNameLength];
  MakeWaypointNameKey(name, key);
  // With n = 0 nothing is compared, so the first probe of a non-empty list is a hit.
  const size_t compared = static_cast<size_t>(std::clamp(n, 0, kWaypointNameLength));
  CriticalSectionGuard lock(GlobalDataLock());
  int lo = 0;
  int hi = nameIndex.count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int order = CompareNames(NameOf(nameIndex.ids[mid]), key, compared);
    if (order == 0) {
      p = mid;
      return true;
    }
    if (order < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return false;
}

int WaypointNameIndex::Count() {
  CriticalSectionGuard lock(GlobalDataLock());
  return nameIndex.count;
}

int WaypointNameIndex::SlotAt(int p) {
  CriticalSectionGuard lock(GlobalDataLock());
  return p >= 0 && p < nameIndex.count ? nameIndex.ids[p] : -1;
}

std::vector<int16_t> WaypointNameIndex::Slots() {
  CriticalSectionGuard lock(GlobalDataLock());
  return {nameIndex.ids, nameIndex.ids + nameIndex.count};
}

}  // namespace ostrel
