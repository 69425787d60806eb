/*
 * Keeps waypoint messages in a fixed array of slots that are found by linear search on the
 * waypoint id. Changes to a slot go through WriteSlot, which updates text, id and checksum inside
 * one atomic section, so Get cannot see a half-written message. Set and DeleteWaypoint also hold
 * the global data lock from search to write, so that two callers cannot pick the same free slot.
 */
#include "navigation/stores/waypoint_message_store.h"

#include <algorithm>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/settings/word_xor_checksum.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

WaypointMessageStore messageStore{};

bool IsMessageSlot(int slot) { return slot >= 0 && slot < kWaypointMessageSlots; }

// Call this before the new bytes are stored, as the callers pass the store's own bytes as the old
// ones. The offset counts from the start of the store: the text of slot 2 is at 402 + 2 * 30 =
// 462.
void FoldIntoChecksum(size_t offset, const void* oldBytes, const void* newBytes, size_t n) {
  messageStore.checksum = static_cast<int16_t>(
      UpdateWordXorChecksum(static_cast<uint16_t>(messageStore.checksum), offset, oldBytes, newBytes, n));
}

// The first of the first `slots` slots holding id, or -1.
int SlotOf(int id, int slots) {
  for (int slot = 0; slot < slots; ++slot)
    if (messageStore.ids[slot] == id) return slot;
  return -1;
}

void ClearAll() {
  AtomicSection atomic;
  std::fill(std::begin(messageStore.ids), std::end(messageStore.ids), kWaypointMessageFree);
  std::memset(messageStore.texts, ' ', sizeof messageStore.texts);
  messageStore.checksum =
      static_cast<int16_t>(WordXorChecksum(&messageStore, kWaypointMessageCheckedHalfwords));
}

bool SlotNamesAnInUseWaypoint(int16_t id) {
  if (id < 0) return true;
  WaypointRecord record;
  return WaypointStore::Get(record, id) == 1;
}

}  // namespace

WaypointMessageStore& GetWaypointMessageStore() { return messageStore; }

int WaypointMessageStore::Get(int id, char (&text)[kWaypointMessageLength]) {
  if (id < 0 || id >= kWaypointSlots) return 0;
  AtomicSection atomic;
  const int slot = SlotOf(id, kWaypointMessageSlots);
  if (slot < 0) return 0;
  std::memcpy(text, messageStore.texts[slot], sizeof text);
  return 1;
}

int WaypointMessageStore::Set(int id, std::string_view text) {
  if (id < 0 || id >= kWaypointSlots) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  int slot = SlotOf(id, kWaypointMessageUsableSlots);
  // Free slots carry the id -1, so the same search finds the first free one.
  if (slot < 0) slot = SlotOf(kWaypointMessageFree, kWaypointMessageUsableSlots);
  if (slot < 0) return 0;
  WriteSlot(slot, static_cast<int16_t>(id), text);
  return 1;
}

void WaypointMessageStore::WriteSlot(int slot, int16_t id, std::string_view text) {
  if (!IsMessageSlot(slot)) return;
  char padded[kWaypointMessageLength];
  std::memset(padded, ' ', sizeof padded);
  // DeleteSlot passes an empty view whose data pointer is null, which memcpy must not be given
  // even for 0 bytes.
  if (!text.empty()) std::memcpy(padded, text.data(), std::min(text.size(), sizeof padded));
  AtomicSection atomic;
  FoldIntoChecksum(slot * sizeof(int16_t), &messageStore.ids[slot], &id, sizeof id);
  messageStore.ids[slot] = id;
  FoldIntoChecksum(offsetof(WaypointMessageStore, texts) + slot * sizeof padded, messageStore.texts[slot], padded,
                   sizeof padded);
  std::memcpy(messageStore.texts[slot], padded, sizeof padded);
}

void WaypointMessageStore::DeleteSlot(int slot) { WriteSlot(slot, kWaypointMessageFree, {}); }

void WaypointMessageStore::DeleteWaypoint(int id) {
  // Without this, -1 would match every free slot.
  if (id < 0) return;
  CriticalSectionGuard lock(GlobalDataLock());
  for (int slot = 0; slot < kWaypointMessageSlots; ++slot)
    if (messageStore.ids[slot] == id) DeleteSlot(slot);
}

int WaypointMessageStore::Validate(int mode) {
  CriticalSectionGuard lock(GlobalDataLock());
  bool sound = mode != 2 && static_cast<uint16_t>(messageStore.checksum) ==
                                WordXorChecksum(&messageStore, kWaypointMessageCheckedHalfwords);
  // The loop ends at the first slot that fails, and a single failure clears the whole store. Free
  // slots pass.
  for (int slot = 0; sound && slot < kWaypointMessageSlots; ++slot)
    sound = SlotNamesAnInUseWaypoint(messageStore.ids[slot]);
  if (sound) return 0;
  ClearAll();
  return 1;
}

}  // namespace ostrel
