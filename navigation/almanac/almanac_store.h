// The almanac of the 32 GPS satellites, PRN 1 first: 56-byte records saved
// as MEMORY.DAT block 1 (1792 bytes). Each record carries its own checksum;
// a missing or damaged record is rebuilt from the built-in default almanac.
// Records are copied whole inside the atomic section.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "navigation/almanac/default_almanac.h"
#include "navigation/almanac/gps_orbit_constants.h"
#include "navigation/almanac/gps_prn.h"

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
  uint8_t health;  // 0..63; 255 or 254: none
  uint8_t unused47;
  int16_t checksum;  // WordXorChecksum over the first 24 halfwords
  uint8_t unused50[6];
};
static_assert(sizeof(AlmanacRecord) == 56);
static_assert(offsetof(AlmanacRecord, referenceTime) == 8);
static_assert(offsetof(AlmanacRecord, meanMotion) == 40);
static_assert(offsetof(AlmanacRecord, week) == 44);
static_assert(offsetof(AlmanacRecord, health) == 46);
static_assert(offsetof(AlmanacRecord, checksum) == 48);

constexpr int kAlmanacRecordCount = kLastGpsPrn;
using AlmanacRecords = std::array<AlmanacRecord, kAlmanacRecordCount>;
static_assert(sizeof(AlmanacRecords) == 1792);

constexpr uint8_t kAlmanacHealthNone = 255;
constexpr uint8_t kAlmanacHealthNoneAlt = 254;

// The global records; copy a record inside the atomic section.
AlmanacRecords& GetAlmanacRecords();

class AlmanacStore {
 public:
  // Stores the record of PRN 1..32 with a fresh checksum; other PRNs ignored.
  static void Put(const AlmanacRecord& record, int prn);
  // Copies the record of PRN 1..32 (another PRN sets only the caller's health
  // byte to 255); 1 when its health, read as signed, is 0..62.
  static int Get(AlmanacRecord& record, int prn);
  // Sets the default GPS week, rebuilds every damaged record (every record
  // with mode 2) from the default almanac, checks the ephemeris store and the
  // UTC parameters; 1 when anything was rebuilt.
  static int Validate(int mode);
};

// The value of count (1..4) bytes at offset of a packed entry, most
// significant first, signed or unsigned, times 2^exponent.
double ExtractAlmanacField(int offset, int count, int exponent, bool isSigned, const AlmanacEntry& entry);

// Decodes a packed almanac entry of PRN into the store. Unless force, needs
// a known GPS time (kStatusGpsTimeKnown), takes the almanac week from it and
// keeps a stored healthy record of the same week that is not older. 1 when
// stored.
int DecodeCompactAlmanac(const AlmanacEntry& entry, int prn, int16_t week, bool force);

}  // namespace ostrel
