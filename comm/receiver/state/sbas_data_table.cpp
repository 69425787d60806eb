/*
 * Stores SBAS records as raw bytes in fixed slots and decodes fields only on demand. Storing,
 * fetching and clearing each take the table lock themselves and handle whole records, so a fetch
 * cannot return a half-written one. Decoding reads just the bytes it is given, so it can run on a
 * fetched copy without the lock.
 */
#include "comm/receiver/state/sbas_data_table.h"

#include <cstring>

#include "frame/base/byte_order.h"
#include "frame/base/critical_section.h"

namespace ostrel {
namespace {

uint8_t table[kSbasDataSlots][kSbasRecordBytes];

CriticalSection& TableLock() {
  static CriticalSection* section = new CriticalSection;  // never destroyed: worker threads may outlive statics
  return *section;
}

bool IsSlot(int i) { return i >= 0 && i < kSbasDataSlots; }

}  // namespace

void LockSbasTable() { TableLock().Enter(); }
void UnlockSbasTable() { TableLock().Leave(); }

void ClearSbasDataTable() {
  CriticalSectionGuard lock(TableLock());
  std::memset(table, 0, sizeof table);
}

void GetSbasDataRecord(uint8_t* buffer, int i) {
  CriticalSectionGuard lock(TableLock());
  if (IsSlot(i)) {
    std::memcpy(buffer, table[i], kSbasRecordBytes);
  } else {
    std::memset(buffer, 0, kSbasRecordBytes);
  }
}

void PutSbasDataRecord(const uint8_t* record, int i) {
  if (!IsSlot(i)) return;
  CriticalSectionGuard lock(TableLock());
  std::memcpy(table[i], record, kSbasRecordBytes);
}

SbasDataRecord ReadSbasDataRecord(const uint8_t* record) {
  SbasDataRecord r{};
  r.week = LoadU16Le(record);
  // The seconds are joined from two 16-bit halves: low 0x3A7F and high 0x0009 give 0x00093A7F,
  // which is 604799.
  r.secondsOfWeek = uint32_t(LoadU16Le(record + 2)) | uint32_t(LoadU16Le(record + 4)) << 16;
  r.referenceTime = LoadI32Le(record + 8);
  for (size_t i = 0; i < 3; ++i) {
    r.position[i] = LoadF64Le(record + 12 + 8 * i);
    r.velocity[i] = LoadF64Le(record + 36 + 8 * i);
    r.acceleration[i] = LoadF64Le(record + 60 + 8 * i);
  }
  r.clockOffset = LoadF32Le(record + 84);
  r.clockDrift = LoadF32Le(record + 88);
  return r;
}

}  // namespace ostrel
