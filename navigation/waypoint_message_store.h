// The waypoint messages: up to 201 texts of 30 characters, each tied to a
// waypoint, with their checksum; saved as one MEMORY.DAT block. Only the
// record and its accessor exist so far.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

constexpr int kWaypointMessageSlots = 201;
constexpr int kWaypointMessageLength = 30;

struct WaypointMessageStore {
  int16_t ids[kWaypointMessageSlots];  // waypoint of each slot, -1 free
  char texts[kWaypointMessageSlots][kWaypointMessageLength];  // blank-padded, no terminator
  int16_t checksum;  // WordXorChecksum over the 3216 halfwords before it
};
static_assert(sizeof(WaypointMessageStore) == 6434);
static_assert(offsetof(WaypointMessageStore, texts) == 402);
static_assert(offsetof(WaypointMessageStore, checksum) == 6432);

// The global store; slots are written inside the atomic section.
WaypointMessageStore& GetWaypointMessageStore();

}  // namespace ostrel
