/*
 * Holds the global waypoint block and the operations on it. Writes pass through StoreSlot, which
 * replaces one record and adjusts the checksum in the same atomic section; the methods around it
 * take GlobalDataLock when a test and a write must belong together. The map overlay is told after
 * that lock is released. Nothing here touches the name index, so a name changed with Put leaves an
 * indexed slot out of order until the caller updates the index.
 */
#include "navigation/stores/waypoint_store.h"

#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/settings/word_xor_checksum.h"
#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_notifications.h"

namespace ostrel {
namespace {

// Zero-initialised, so every slot starts with status 0, which is free.
WaypointStore waypointStore{};

// Writes slot i inside the atomic section and folds the change into the
// block's checksum.
void StoreSlot(int i, const WaypointRecord& record) {
  AtomicSection atomic;
  WaypointRecord& slot = waypointStore.slots[i];
  // The checksum update needs the bytes before and after the write, so the old record is saved
  // first. Slot 3 lies at byte offset 3 * 48 = 144.
  const WaypointRecord old = slot;
  slot = record;
  waypointStore.checksum = static_cast<int16_t>(
      UpdateWordXorChecksum(static_cast<uint16_t>(waypointStore.checksum), i * sizeof(WaypointRecord), &old,
                            &record, sizeof record));
}

WaypointRecord CopySlot(int i) {
  AtomicSection atomic;
  return waypointStore.slots[i];
}

// The record as it is stored: trimmed name, a known status, a known icon.
WaypointRecord Normalised(const WaypointRecord& record, uint8_t status) {
  WaypointRecord stored = record;
  TrimWaypointName(stored.name);
  stored.status = status;
  if (stored.icon >= kWaypointIconCount) stored.icon = 0;
  return stored;
}

}  // namespace

WaypointStore& GetWaypointStore() { return waypointStore; }

void TrimWaypointName(char (&name)[kWaypointNameLength]) {
  // Stops at k = 1, so a name of eight blanks becomes one blank and seven NULs. Blanks between
  // other characters stay.
  for (int k = kWaypointNameLength - 1; k > 0; --k) {
    if (name[k] != ' ' && name[k] != '\0') break;
    name[k] = '\0';
  }
}

void MakeWaypointNameKey(const char* name, char (&key)[kWaypointNameLength]) {
  std::memset(key, 0, sizeof key);
  // strnlen stops at eight bytes, so a full-length name needs no terminating NUL. A null name
  // leaves the key all NULs.
  if (name) std::memcpy(key, name, strnlen(name, sizeof key));
  TrimWaypointName(key);
}

int WaypointStore::Get(WaypointRecord& record, int i) {
  if (!IsWaypointSlot(i)) return 0;
  // A free slot's bytes are copied out too, so callers must go by the result and not by the
  // record.
  record = CopySlot(i);
  return IsWaypointInUse(record.status) ? 1 : 0;
}

int WaypointStore::Put(const WaypointRecord& record, int i) {
  if (!IsWaypointSlot(i)) return 0;
  const uint8_t status = IsWaypointInUse(record.status) ? record.status : kWaypointInUse;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    StoreSlot(i, Normalised(record, status));
  }
  NotifyWaypointOverlay(i, record, 1);
  return 1;
}

int WaypointStore::WriteIfFree(const WaypointRecord& record, int i) {
  if (!IsWaypointSlot(i)) return 0;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    // Tested under the same lock as the write, so no other holder of GlobalDataLock can take the
    // slot in between.
    if (IsWaypointInUse(waypointStore.slots[i].status)) return 0;
    StoreSlot(i, Normalised(record, kWaypointInUse));
  }
  NotifyWaypointOverlay(i, record, 1);
  return 1;
}

int WaypointStore::Add(const WaypointRecord& record) {
  int slot = -1;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    // The loop ends at the first hit, so the lowest free slot is used.
    for (int i = 0; i < kUserWaypointSlots && slot < 0; ++i) {
      if (!IsWaypointInUse(waypointStore.slots[i].status)) slot = i;
    }
    if (slot < 0) return -1;
    StoreSlot(slot, Normalised(record, kWaypointInUse));
  }
  NotifyWaypointOverlay(slot, record, 1);
  return slot;
}

int WaypointStore::Delete(int i) {
  if (!IsWaypointSlot(i)) return 0;
  WaypointRecord old;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    // Checked under the lock that also covers the freeing, before anything is changed, so a
    // refusal leaves the message and the record as they were.
    if (GetRouteMembership(i) != 0) return 0;
    WaypointMessageStore::DeleteWaypoint(i);
    old = waypointStore.slots[i];
    // Only the status changes; the name and position bytes stay in the freed slot.
    WaypointRecord freed = old;
    freed.status = kWaypointFree;
    StoreSlot(i, freed);
  }
  // Deleting a slot that was already free still answers 1, but the overlay hears nothing.
  if (IsWaypointInUse(old.status)) NotifyWaypointOverlay(i, old, 0);
  return 1;
}

bool WaypointStore::IsInRoute(int i) { return GetRouteMembership(i) != 0; }

int WaypointStore::FindByName(const char* name, int& i) {
  char key[kWaypointNameLength];
  MakeWaypointNameKey(name, key);
  CriticalSectionGuard lock(GlobalDataLock());
  // Covers all 1008 slots, so the engine's own points can be found as well; with equal names the
  // lowest slot wins.
  for (int k = 0; k < kWaypointSlots; ++k) {
    const WaypointRecord& slot = waypointStore.slots[k];
    if (!IsWaypointInUse(slot.status)) continue;
    char stored[kWaypointNameLength];
    std::memcpy(stored, slot.name, sizeof stored);
    TrimWaypointName(stored);  // a name loaded from a file may still carry blanks
    if (std::memcmp(stored, key, sizeof key) == 0) {
      i = k;
      return 1;
    }
  }
  return 0;
}

int WaypointStore::GetName(int i, char (&name)[kWaypointNameLength]) {
  WaypointRecord record;
  if (!Get(record, i)) return 0;
  std::memcpy(name, record.name, sizeof name);
  return 1;
}

int WaypointStore::GetIcon(int i, uint8_t& icon) {
  WaypointRecord record;
  if (!Get(record, i)) return 0;
  icon = record.icon;
  return 1;
}

}  // namespace ostrel
