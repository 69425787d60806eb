// The sorted index of the user waypoints' names (slots 0..999 in use),
// rebuilt at start-up when MEMORY.DAT brought the waypoints back. So far the
// index holds the slots ordered by their 8-character names.
#pragma once
#include <cstdint>
#include <vector>

namespace ostrel {

class WaypointNameIndex {
 public:
  static void Rebuild();
  // The indexed slots, in name order.
  static std::vector<int16_t> Slots();
};

}  // namespace ostrel
