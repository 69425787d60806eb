/*
 * Keeps received ephemerides in a fixed set of slots, found by PRN and marked empty by an issue of
 * -1. Put chooses a slot and seals the record with a checksum, CheckAge drops expired records and
 * Validate empties damaged ones. The public methods that touch the slots hold the global data
 * lock, and several call FindSlot, which takes it again, so the lock must let its owner re-enter.
 * Writes to a slot also run inside the atomic section.
 */
#include "navigation/almanac/ephemeris_store.h"

#include <cmath>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/window/tick_counter.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_prn.h"

namespace ostrel {
namespace {

constexpr uint16_t kCheckedHalfwords = offsetof(EphemerisRecord, checksum) / 2;
constexpr size_t kDefaultMarkerOffsets[] = {160, 168};
constexpr float kDefaultMarker = -1.0f;

std::array<EphemerisRecord, kEphemerisSlots> EmptySlots() {
  std::array<EphemerisRecord, kEphemerisSlots> all{};
  for (EphemerisRecord& r : all) {
    // A zeroed record would have issue 0 and count as occupied. The checksum follows so that
    // Validate accepts the empty slot.
    r.issue = -1;
    r.checksum = int16_t(WordXorChecksum(&r, kCheckedHalfwords));
  }
  return all;
}

std::array<EphemerisRecord, kEphemerisSlots> slots = EmptySlots();

bool IsOccupied(const EphemerisRecord& r) { return r.issue != -1; }
void StoreChecksum(EphemerisRecord& r) { r.checksum = int16_t(WordXorChecksum(&r, kCheckedHalfwords)); }
// The word wraps, so ages are taken as 16-bit differences: stored at 65530 and read at 5 gives 11.
uint16_t TickWord() { return static_cast<uint16_t>(ReadTickCounter() >> 8); }

// The receiver reports no tracked satellites on this device, so a full store
// replaces its first slot.
bool IsTracked(uint8_t /*prn*/) { return false; }

// Call with the global data lock held. The scan doesn't stop at an empty slot, because the PRN's
// own slot may come later and a second one would duplicate it. Of several empty slots the last is
// taken.
int ChooseSlot(int prn) {
  const uint16_t now = TickWord();
  int empty = -1;
  int oldest = 0;
  uint16_t oldestAge = 0;
  for (int i = 0; i < kEphemerisSlots; ++i) {
    const EphemerisRecord& r = slots[size_t(i)];
    if (IsOccupied(r) && r.prn == prn) return i;
    if (!IsOccupied(r)) {
      empty = i;
    } else if (uint16_t(now - r.storeTime) > oldestAge) {
      oldestAge = uint16_t(now - r.storeTime);
      oldest = i;
    }
  }
  if (empty >= 0) return empty;
  for (int i = 0; i < kEphemerisSlots; ++i)
    if (!IsTracked(slots[size_t(i)].prn)) return i;
  return oldest;
}

void EmptySlot(EphemerisRecord& r) {
  AtomicSection atomic;
  r = EphemerisRecord{};
  r.issue = -1;
  StoreChecksum(r);
}

}  // namespace

// The issue here is 0, not -1, so a caller of Get can't recognise the default by its issue;
// FindSlot or GetIssue tells whether a record is held.
EphemerisRecord EphemerisStore::DefaultRecord() {
  EphemerisRecord r{};
  for (size_t offset : kDefaultMarkerOffsets) std::memcpy(r.data + offset, &kDefaultMarker, sizeof kDefaultMarker);
  return r;
}

void EphemerisStore::Put(const EphemerisRecord& record, int prn) {
  if (!IsGpsPrn(prn)) return;
  CriticalSectionGuard lock(GlobalDataLock());
  EphemerisRecord& r = slots[size_t(ChooseSlot(prn))];
  AtomicSection atomic;
  r = record;
  // The PRN and store time replace the caller's values before the checksum is taken, since it
  // covers both.
  r.prn = static_cast<uint8_t>(prn);
  r.storeTime = TickWord();
  StoreChecksum(r);
}

int EphemerisStore::FindSlot(int prn) {
  if (!IsGpsPrn(prn)) return -1;
  CriticalSectionGuard lock(GlobalDataLock());
  for (int i = 0; i < kEphemerisSlots; ++i)
    if (IsOccupied(slots[size_t(i)]) && slots[size_t(i)].prn == prn) return i;
  return -1;
}

void EphemerisStore::Get(EphemerisRecord& record, int prn) {
  CriticalSectionGuard lock(GlobalDataLock());
  const int slot = FindSlot(prn);
  record = slot < 0 ? DefaultRecord() : slots[size_t(slot)];
}

int EphemerisStore::GetIssue(int prn) {
  CriticalSectionGuard lock(GlobalDataLock());
  const int slot = FindSlot(prn);
  return slot < 0 ? -1 : slots[size_t(slot)].issue;
}

int EphemerisStore::CheckAge(int prn) {
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  CriticalSectionGuard lock(GlobalDataLock());
  const int slot = FindSlot(prn);
  if (slot < 0) return 0;
  EphemerisRecord& r = slots[size_t(slot)];
  const bool timeReadable = std::isfinite(r.referenceTime) && std::fabs(r.referenceTime) < 1e9f;
  // An unreadable time counts as 7201 seconds old within the same week. The 1e9 bound keeps the
  // conversion to an integer in range.
  int64_t age = timeReadable ? int64_t{seconds} - static_cast<int64_t>(r.referenceTime) : kEphemerisLifetime + 1;
  // At week 1300, second 100, a reference at week 1299, second 604000 has age 100 - 604000 +
  // 604800 = 900, and the result is 2.
  if (week != r.week) age += (int64_t{week} - r.week) * kSecondsPerWeek;
  if (age > kEphemerisLifetime) {
    AtomicSection atomic;
    const int16_t empty = -1;
    // Must precede the write to the issue, whose old value it reads. Updating rather than
    // recomputing leaves damage elsewhere in the record detectable by Validate.
    r.checksum = int16_t(UpdateWordXorChecksum(uint16_t(r.checksum), offsetof(EphemerisRecord, issue), &r.issue,
                                               &empty, sizeof empty));
    r.issue = empty;
    return 0;
  }
  return age > 0 ? 2 : 1;
}

void EphemerisStore::Validate(int force, int& changed) {
  CriticalSectionGuard lock(GlobalDataLock());
  for (EphemerisRecord& r : slots) {
    if (!force && uint16_t(r.checksum) == WordXorChecksum(&r, kCheckedHalfwords)) continue;
    EmptySlot(r);
    // Only ever set, never cleared, so the caller must start it at 0.
    changed = 1;
  }
}

}  // namespace ostrel
