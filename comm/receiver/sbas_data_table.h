// SbasDataTable: the last SBAS message of each of the 32 SBAS slots, as
// 128-byte records, guarded by the table's own lock. The SBAS message
// decoder writes it on the receiver link thread; the satellite page reads it.
#pragma once
#include <cstdint>

namespace ostrel {

inline constexpr int kSbasDataSlots = 32;
inline constexpr int kSbasRecordBytes = 128;

void LockSbasTable();
void UnlockSbasTable();

// Zeroes the table under its lock (start-up).
void ClearSbasDataTable();
// Copies record i into buffer (128 bytes) under the lock; 128 zero bytes for
// i outside 0..31.
void GetSbasDataRecord(uint8_t* buffer, int i);
// Stores record i (0..31) under the lock; other slots are ignored.
void PutSbasDataRecord(const uint8_t* record, int i);

}  // namespace ostrel
