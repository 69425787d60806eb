// The almanac of the 32 GPS satellites, PRN 1 first: 56-byte records saved
// as one MEMORY.DAT block. Only the records and their accessor exist so far;
// the store's operations (put, get, validation against the built-in almanac)
// come with the navigation engine.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct AlmanacRecord {
  double rightAscensionRate;  // minus the Earth's rotation rate, rad/s
  float referenceTime;        // seconds of week
  float eccentricity;
  float semiMajorAxis;  // metres
  float meanAnomaly;    // radians
  float sinInclination;
  float cosInclination;
  float ascendingNode;     // radians
  float perigeeArgument;   // radians
  float meanMotion;        // rad/s
  int16_t week;
  uint8_t health;  // 255 or 254: none
  uint8_t unused47;
  int16_t checksum;  // WordXorChecksum over the first 24 halfwords
  uint8_t unused50[6];
};
static_assert(sizeof(AlmanacRecord) == 56);
static_assert(offsetof(AlmanacRecord, week) == 44);
static_assert(offsetof(AlmanacRecord, checksum) == 48);

constexpr int kAlmanacRecordCount = 32;
using AlmanacRecords = std::array<AlmanacRecord, kAlmanacRecordCount>;

// The global records; copy a record inside the atomic section.
AlmanacRecords& GetAlmanacRecords();

}  // namespace ostrel
