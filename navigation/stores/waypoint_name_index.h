// The name-sorted list of the user waypoints (slots 0..999 in use) that the
// find-by-name screens use: at most 1000 waypoint ids in ascending byte-wise
// order of their 8-byte names. Kept in memory only; rebuilt at start-up and
// kept in step by the callers that add or delete a waypoint. The PC link
// changes it from its own thread, so every operation runs under
// GlobalDataLock.
#pragma once
#include <cstdint>
#include <vector>

namespace ostrel {

constexpr int kWaypointNameIndexCapacity = 1000;

class WaypointNameIndex {
 public:
  // Puts id before the first entry whose name compares greater than `name`
  // (8 bytes), after any equal names. False, and nothing changed, when the
  // index already holds 1000 ids.
  // The name is read like a key of WaypointStore::FindByName. Ids outside
  // 0..999 are refused too.
  static bool Insert(const char* name, int16_t id);
  // Removes position p (ignored outside 0..count-1), or every position
  // holding id.
  static void RemoveAt(int p);
  static void Remove(int16_t id);
  // Lists every in-use slot 0..999 in slot order, then sorts by name.
  static void Rebuild();
  // Shell sort of the ids by their names, gaps 2^k - 1.
  static void Sort();
  // Binary search for an entry whose first n (0..8) name bytes equal those
  // of the trimmed key: true with p at the first hit met (not necessarily
  // the first match in order).
  static bool FindByPrefix(const char* name, int& p, int n);

  static int Count();
  // The id at position p, -1 outside 0..count-1.
  static int SlotAt(int p);
  // The indexed ids, in name order.
  static std::vector<int16_t> Slots();
};

}  // namespace ostrel
