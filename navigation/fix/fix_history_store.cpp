/*
 * Keeps a ring of fixes in which the head slot is rewritten by new fixes until a time interval has
 * passed. Store asks DecideAdvance whether to move the head, then writes head and slot through
 * helpers that adjust the checksum by the changed bytes alone. Two flags outside the saved record
 * carry the decision from one fix to the next, and the public functions take the global data lock
 * before touching them or the history.
 */
#include "navigation/fix/fix_history_store.h"

#include <cstddef>
#include <cstring>

#include "frame/base/critical_section.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/time/gps_clock.h"

namespace ostrel::fix_history {
namespace {

constexpr int16_t kEmptyHead = kFixHistorySlots - 1;

bool advanceNext = true;
bool intervalReached = false;

size_t SlotOffset(int slot) { return offsetof(FixHistory, slots) + sizeof(PositionFix) * size_t(slot); }

int16_t HeadOf(const FixHistory& history) {
  // A head outside 0..20 is read as 20, so the next advance starts at slot 0.
  return history.head >= 0 && history.head < kFixHistorySlots ? history.head : kEmptyHead;
}

void WriteSlot(FixHistory& history, int slot, const PositionFix& record) {
  // The checksum update takes both old and new bytes, so it must run before the slot is
  // overwritten.
  history.checksum = int16_t(UpdateWordXorChecksum(uint16_t(history.checksum), SlotOffset(slot),
                                                   &history.slots[slot], &record, sizeof record));
  history.slots[slot] = record;
}

void WriteHead(FixHistory& history, int16_t head) {
  history.checksum = int16_t(UpdateWordXorChecksum(uint16_t(history.checksum), offsetof(FixHistory, head),
                                                   &history.head, &head, sizeof head));
  history.head = head;
}

// Seconds from the slot's fix to the fix, in whole seconds.
int64_t SecondsSince(const PositionFix& older, const PositionFix& fix) {
  // Counting weeks keeps the difference right across a week change: week 2000 second 604799 to
  // week 2001 second 1 gives 604800 - 604799 + 1 = 2.
  return (int64_t{fix.week} - older.week) * kSecondsPerWeek - static_cast<int64_t>(older.secondsOfWeek) +
         static_cast<int64_t>(fix.secondsOfWeek);
}

bool DecideAdvance(const FixHistory& history, int16_t head, const PositionFix& fix, int32_t interval) {
  // An invalid head slot, as after a reset or Invalidate(0), makes this fix open a new slot.
  if (!history.slots[head].valid) advanceNext = true;
  if (advanceNext) {
    advanceNext = false;
    // Setting this flag makes the following fix advance as well, so the first fix stays behind as
    // the reference and the second starts the slot that is rewritten.
    intervalReached = true;
    return true;
  }
  if (intervalReached) {
    intervalReached = false;
    return true;
  }
  const PositionFix& before = history.slots[(head + kFixHistorySlots - 1) % kFixHistorySlots];
  // The age is measured from the slot before the head. With interval 10 and that slot at second
  // 100, the fix at 111 still goes into the head but stays there, since the next fix advances.
  if (interval > 0 && before.valid && SecondsSince(before, fix) > interval) intervalReached = true;
  return false;
}

}  // namespace

void Store(const PositionFix& fix, int32_t interval) {
  CriticalSectionGuard lock(GlobalDataLock());
  FixHistory& history = GetFixHistory();
  int16_t head = HeadOf(history);
  if (DecideAdvance(history, head, fix, interval)) head = int16_t((head + 1) % kFixHistorySlots);
  WriteHead(history, head);
  PositionFix record = fix;
  record.valid = 1;
  WriteSlot(history, head, record);
}

int Invalidate(int i) {
  if (i < 0 || i >= kFixHistorySlots) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  FixHistory& history = GetFixHistory();
  // Adding 21 before the remainder keeps the index from going negative: head 2 and entry 5 give
  // slot 18.
  const int slot = (HeadOf(history) - i + kFixHistorySlots) % kFixHistorySlots;
  PositionFix record = history.slots[slot];
  record.valid = 0;
  WriteSlot(history, slot, record);
  return 1;
}

void Reset() {
  CriticalSectionGuard lock(GlobalDataLock());
  FixHistory& history = GetFixHistory();
  std::memset(&history, 0, sizeof history);
  history.head = kEmptyHead;
  history.checksum = int16_t(WordXorChecksum(&history, kFixHistoryCheckedHalfwords));
  advanceNext = true;
  intervalReached = false;
}

void RequestAdvance() {
  CriticalSectionGuard lock(GlobalDataLock());
  advanceNext = true;
}

bool ChecksumHolds() {
  CriticalSectionGuard lock(GlobalDataLock());
  const FixHistory& history = GetFixHistory();
  return uint16_t(history.checksum) == WordXorChecksum(&history, kFixHistoryCheckedHalfwords);
}

}  // namespace ostrel::fix_history
