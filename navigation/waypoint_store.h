// The waypoint store: 1008 waypoint slots (0..999 user waypoints, the rest
// the navigation engine's own points) with their checksum, saved as one
// MEMORY.DAT block. Only the record and its accessor exist so far; the
// store's operations come with the navigation engine.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct WaypointRecord {
  char name[8];  // padded; trailing blanks after the first character as NULs
  uint8_t icon;  // 0..127
  uint8_t unused9[7];
  double latitude;   // radians, WGS 84
  double longitude;  // radians, WGS 84
  uint32_t time;     // GPS week x 604800 + seconds of week
  float height;      // ellipsoidal, metres
  uint8_t status;    // 0 free, 1 in use, 2 in use (entered coordinates)
  uint8_t unused41[7];
};
static_assert(sizeof(WaypointRecord) == 48);
static_assert(offsetof(WaypointRecord, latitude) == 16);
static_assert(offsetof(WaypointRecord, status) == 40);

constexpr int kWaypointSlots = 1008;

struct WaypointStore {
  WaypointRecord slots[kWaypointSlots];
  int16_t checksum;  // WordXorChecksum over the slots
  uint8_t unused[6];
};
static_assert(sizeof(WaypointStore) == 48392);

// The global store; compound changes under the global data lock, single
// records copied inside the atomic section.
WaypointStore& GetWaypointStore();

}  // namespace ostrel
