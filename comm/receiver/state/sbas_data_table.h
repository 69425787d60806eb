// SbasDataTable: the last SBAS message of each of the 32 SBAS slots (one
// per SBAS number, 33 to 64), as 128-byte records, guarded by the table's
// own lock. The SBAS message decoder writes it on the receiver link thread;
// the satellite page reads it.
#pragma once
#include <cstdint>

#include "navigation/almanac/gps_prn.h"

namespace ostrel {

inline constexpr int kSbasDataSlots = kLastSbasNumber - kFirstSbasNumber + 1;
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

// The fields of a record that the satellite page reads: when the message
// was received, and the GEO navigation data of SBAS message type 9 (ECEF
// position, velocity and acceleration of the satellite at the reference
// time of day, and its clock offset and drift).
struct SbasDataRecord {
  uint16_t week;           // full GPS week of reception (offset 0)
  uint32_t secondsOfWeek;  // of reception: low half at 2, high half at 4
  int32_t referenceTime;   // t0, seconds of the day (offset 8)
  double position[3];      // metres (12, 20, 28)
  double velocity[3];      // m/s (36, 44, 52)
  double acceleration[3];  // m/s^2 (60, 68, 76)
  float clockOffset;       // seconds (84)
  float clockDrift;        // seconds per second (88)
};

// The fields of a 128-byte record (little-endian, as stored).
SbasDataRecord ReadSbasDataRecord(const uint8_t* record);

}  // namespace ostrel
