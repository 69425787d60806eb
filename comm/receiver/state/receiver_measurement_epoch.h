// ReceiverMeasurementEpoch: raw-data recording's view of one receiver epoch,
// filled by the measurement and position decoders on the receiver link
// thread and copied whole by the raw-data recorder under ReceiverDataLock.
// The 584-byte block is a record of the raw data file: its field offsets are
// fixed. Beside it, and outside it, each measurement entry is marked as a
// GPS or an SBAS satellite, because the block holds SBAS numbers reduced by
// 32 and so cannot tell them from GPS ones.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr int kEpochMeasurements = 14;

// The position message of the epoch, copied field by field.
struct EpochPositionCopy {
  uint32_t milliseconds;  // time of week
  char tag[4];            // the four characters, in wire order
  double x;               // ECEF, metres
  double y;
  double z;
  uint32_t values[5];     // the five 4-byte values of the message, in wire order
  uint16_t positionValue; // (wire value + 50) / 100
  uint16_t checksum;      // the message's two checksum bytes
};
static_assert(sizeof(EpochPositionCopy) == 56);
static_assert(offsetof(EpochPositionCopy, tag) == 4);
static_assert(offsetof(EpochPositionCopy, x) == 8);
static_assert(offsetof(EpochPositionCopy, values) == 32);
static_assert(offsetof(EpochPositionCopy, positionValue) == 52);
static_assert(offsetof(EpochPositionCopy, checksum) == 54);

struct ReceiverMeasurementEpoch {
  uint8_t newData;
  int16_t count;          // measurements 0..14
  int16_t week;
  int32_t seconds;        // whole seconds of week
  uint8_t channel[kEpochMeasurements];
  uint8_t elevation[kEpochMeasurements];
  uint8_t azimuth[kEpochMeasurements];    // wire value: degrees / 2
  uint8_t satellite[kEpochMeasurements];  // above 32 reduced by 32
  uint8_t signal[kEpochMeasurements];
  double carrier[kEpochMeasurements];
  double range[kEpochMeasurements];       // the 32-bit range word as a double
  double code[kEpochMeasurements];
  uint8_t status[kEpochMeasurements];     // the message's status byte
  float doppler[kEpochMeasurements];      // Hz
  uint16_t dopplerHigh[kEpochMeasurements];
  EpochPositionCopy position;
};
static_assert(sizeof(ReceiverMeasurementEpoch) == 584);
static_assert(offsetof(ReceiverMeasurementEpoch, newData) == 0);
static_assert(offsetof(ReceiverMeasurementEpoch, count) == 2);
static_assert(offsetof(ReceiverMeasurementEpoch, week) == 4);
static_assert(offsetof(ReceiverMeasurementEpoch, seconds) == 8);
static_assert(offsetof(ReceiverMeasurementEpoch, channel) == 12);
static_assert(offsetof(ReceiverMeasurementEpoch, elevation) == 26);
static_assert(offsetof(ReceiverMeasurementEpoch, azimuth) == 40);
static_assert(offsetof(ReceiverMeasurementEpoch, satellite) == 54);
static_assert(offsetof(ReceiverMeasurementEpoch, signal) == 68);
static_assert(offsetof(ReceiverMeasurementEpoch, carrier) == 88);
static_assert(offsetof(ReceiverMeasurementEpoch, range) == 200);
static_assert(offsetof(ReceiverMeasurementEpoch, code) == 312);
static_assert(offsetof(ReceiverMeasurementEpoch, status) == 424);
static_assert(offsetof(ReceiverMeasurementEpoch, doppler) == 440);
static_assert(offsetof(ReceiverMeasurementEpoch, dopplerHigh) == 496);
static_assert(offsetof(ReceiverMeasurementEpoch, position) == 528);

// Which system each measurement entry belongs to.
enum class MeasurementSystem : uint8_t { kGps = 0, kSbas = 1 };

// The block and, in a parallel array indexed like its entries, the system of
// each entry.
struct ReceiverEpochRecord {
  ReceiverMeasurementEpoch epoch;
  std::array<MeasurementSystem, kEpochMeasurements> system;
};

// The global record. Written by the receiver link thread and read by the
// raw-data recorder, both under ReceiverDataLock.
ReceiverEpochRecord& GetReceiverEpochRecord();

}  // namespace ostrel
