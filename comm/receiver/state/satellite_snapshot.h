// The satellites of the last receiver epoch, for the satellite page and the
// NMEA output: SatelliteSnapshot (up to 15 GPS satellites) and
// SbasSatelliteList (up to 2 SBAS satellites). The measurement decoder fills
// working copies on the receiver link thread; the epoch step publishes them.
// Publishing and every read copy the records inside the atomic section, the
// same section that guards the receiver channel table, so a reader always
// sees the snapshot and the channel table of one epoch together.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr int kSnapshotEntries = 15;
inline constexpr int kSbasListEntries = 2;

struct SnapshotEntry {
  int16_t azimuth;  // degrees
  uint8_t pageFields[6];
  uint16_t rangeLow;  // low half of the measurement's range word
  uint8_t satellite;
  uint8_t elevation;  // degrees
  uint8_t present;    // 1
  uint8_t unused13;
};
static_assert(sizeof(SnapshotEntry) == 14);
static_assert(offsetof(SnapshotEntry, rangeLow) == 8);
static_assert(offsetof(SnapshotEntry, satellite) == 10);
static_assert(offsetof(SnapshotEntry, present) == 12);

struct SatelliteSnapshot {
  uint32_t reserved;
  uint16_t epochCounter;
  int16_t count;          // 0..15
  uint16_t hasDirection;  // 1: elevation and azimuth are present
  SnapshotEntry entries[kSnapshotEntries];
};
static_assert(offsetof(SatelliteSnapshot, epochCounter) == 4);
static_assert(offsetof(SatelliteSnapshot, count) == 6);
static_assert(offsetof(SatelliteSnapshot, hasDirection) == 8);
static_assert(offsetof(SatelliteSnapshot, entries) == 10);
static_assert(sizeof(SatelliteSnapshot) == 220);

struct SbasListEntry {
  int16_t azimuth;  // degrees
  uint8_t elevation;
  uint8_t satellite;  // as received
};
static_assert(sizeof(SbasListEntry) == 4);

struct SbasSatelliteList {
  SbasListEntry entries[kSbasListEntries];
  uint8_t channel[kSbasListEntries];  // channel number minus 1
  uint8_t count;
};
static_assert(offsetof(SbasSatelliteList, channel) == 8);
static_assert(offsetof(SbasSatelliteList, count) == 10);

// The working copies: receiver link thread only.
SatelliteSnapshot& WorkingSatelliteSnapshot();
SbasSatelliteList& WorkingSbasSatelliteList();

// Copies the working snapshot and the SBAS list to the published ones.
void PublishSatelliteSnapshot();
// Publishes the working snapshot only and sets the published SBAS count to 0.
void PublishEmptySatelliteSnapshot();

// Copies of the published records.
SatelliteSnapshot GetSatelliteSnapshot();
SbasSatelliteList GetSbasSatelliteList();

// Empties working and published copies.
void ResetSatelliteSnapshots();

}  // namespace ostrel
