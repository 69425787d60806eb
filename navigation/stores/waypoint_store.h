// The waypoint store: 1008 waypoint slots (0..999 user waypoints, the rest
// the navigation engine's own points) with their checksum, saved as one
// MEMORY.DAT block. Compound changes run under GlobalDataLock; single slots
// are copied inside the atomic section, and every write keeps the block's
// checksum in step without recounting it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

constexpr int kWaypointNameLength = 8;

struct WaypointRecord {
  char name[kWaypointNameLength];  // padded; trailing blanks after the first character as NULs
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
static_assert(offsetof(WaypointRecord, icon) == 8);
static_assert(offsetof(WaypointRecord, latitude) == 16);
static_assert(offsetof(WaypointRecord, longitude) == 24);
static_assert(offsetof(WaypointRecord, time) == 32);
static_assert(offsetof(WaypointRecord, height) == 36);
static_assert(offsetof(WaypointRecord, status) == 40);

constexpr int kWaypointSlots = 1008;
constexpr bool IsWaypointSlot(int slot) { return slot >= 0 && slot < kWaypointSlots; }
constexpr int kUserWaypointSlots = 1000;
constexpr uint8_t kWaypointFree = 0;
constexpr uint8_t kWaypointInUse = 1;
constexpr uint8_t kWaypointEntered = 2;  // in use, stored from entered or searched coordinates
constexpr bool IsWaypointInUse(uint8_t status) { return status == kWaypointInUse || status == kWaypointEntered; }
constexpr uint8_t kWaypointIconCount = 128;

// The engine's own slots.
constexpr int kSearchResultWaypoint = 1003;
constexpr int kBacktrackStartWaypoint = 1004;
constexpr int kBacktrackEndWaypoint = 1005;
constexpr int kGisFeatureWaypoint = 1006;
constexpr int kGotoStartWaypoint = 1007;

struct WaypointStore {
  WaypointRecord slots[kWaypointSlots];
  int16_t checksum;  // WordXorChecksum over the slots
  uint8_t unused[6];

  // Copies slot i inside the atomic section; 1 when it is in use, 0 when it
  // is free or i lies outside 0..1007 (then nothing is copied).
  static int Get(WaypointRecord& record, int i);
  // Stores the record in slot i (0..1007, else refused with 0): the name
  // trimmed, a status other than 1 or 2 stored as 1, an icon of 128 or more
  // as 0. Tells the map overlay afterwards; 1 when written.
  static int Put(const WaypointRecord& record, int i);
  // Stores the record in the first free user slot (0..999); the slot, or -1
  // when all 1000 are taken. The caller inserts it into the name index.
  static int Add(const WaypointRecord& record);
  // Like Put, but only into a free slot and always with status 1; 1 when
  // written.
  static int WriteIfFree(const WaypointRecord& record, int i);
  // Frees slot i and its message; refused (0) when i lies outside 0..1007
  // or a route, the Goto or backtrack uses the waypoint. The caller removes
  // it from the name index.
  static int Delete(int i);
  // The waypoint's RouteMembership word is not zero.
  static bool IsInRoute(int i);
  // The first in-use slot whose name equals `name` (at most 8 characters,
  // ending at a NUL, padded like a stored name): 1 and its index, else 0.
  static int FindByName(const char* name, int& i);
  // The 8 name bytes or the icon of an in-use slot; 0 for a free slot or an
  // index outside 0..1007.
  static int GetName(int i, char (&name)[kWaypointNameLength]);
  static int GetIcon(int i, uint8_t& icon);
  // Start-up check of the waypoints together with the routes: mode 2 forces
  // the reset, any other mode frees every slot only when the checksum fails.
  // Clears every damaged route (every route when the waypoints were reset),
  // rebuilds the route memberships and then the name index. 1 when the
  // waypoints were reset.
  static int Validate(int mode);
};
static_assert(sizeof(WaypointStore) == 48392);
static_assert(offsetof(WaypointStore, checksum) == 48384);

constexpr uint16_t kWaypointCheckedHalfwords = kWaypointSlots * sizeof(WaypointRecord) / 2;

// The global store; compound changes under the global data lock, single
// records copied inside the atomic section.
WaypointStore& GetWaypointStore();

// From the eighth character backwards, blanks become NULs up to the first
// character that is neither; the first character is never changed.
void TrimWaypointName(char (&name)[kWaypointNameLength]);
// A name to look up as stored names are kept: at most 8 characters up to a
// NUL, NUL-padded, then trimmed.
void MakeWaypointNameKey(const char* name, char (&key)[kWaypointNameLength]);

}  // namespace ostrel
