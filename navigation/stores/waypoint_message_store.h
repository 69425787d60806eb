// The waypoint messages: up to 201 texts of 30 characters, each tied to a
// waypoint, with their checksum; saved as one MEMORY.DAT block. New messages
// go into the first 200 slots; the last slot is only checked and cleared.
// Slots are written inside the atomic section and keep the checksum in step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

constexpr int kWaypointMessageSlots = 201;
constexpr int kWaypointMessageUsableSlots = 200;
constexpr int kWaypointMessageLength = 30;
constexpr int16_t kWaypointMessageFree = -1;

struct WaypointMessageStore {
  int16_t ids[kWaypointMessageSlots];  // waypoint of each slot, -1 free
  char texts[kWaypointMessageSlots][kWaypointMessageLength];  // blank-padded, no terminator
  int16_t checksum;  // WordXorChecksum over the 3216 halfwords before it

  // The 30 characters of waypoint id's message: 1, or 0 when it has none.
  static int Get(int id, char (&text)[kWaypointMessageLength]);
  // Stores the message of waypoint id (0..1007) in its own slot or the first
  // free one of the first 200, blank-padded or cut to 30 characters; 1, or 0
  // when all 200 are taken or id is not a waypoint slot.
  static int Set(int id, std::string_view text);
  // Writes or frees (id -1, blanks) one slot 0..200; other slots ignored.
  static void WriteSlot(int slot, int16_t id, std::string_view text);
  static void DeleteSlot(int slot);
  // Frees every slot of waypoint id.
  static void DeleteWaypoint(int id);
  // Start-up check, after the waypoints': unless mode is 2 and while the
  // checksum holds, every used slot must name an in-use waypoint; otherwise
  // every slot is freed. 1 when the store was cleared.
  static int Validate(int mode);
};
static_assert(sizeof(WaypointMessageStore) == 6434);
static_assert(offsetof(WaypointMessageStore, texts) == 402);
static_assert(offsetof(WaypointMessageStore, checksum) == 6432);

constexpr uint16_t kWaypointMessageCheckedHalfwords = offsetof(WaypointMessageStore, checksum) / 2;

// The global store; slots are written inside the atomic section.
WaypointMessageStore& GetWaypointMessageStore();

}  // namespace ostrel
