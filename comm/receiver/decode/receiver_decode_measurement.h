// The receiver's measurement message ("$PKVRR,MCA"), one per tracked
// satellite and epoch, counted down by its measurements-left byte. Each adds
// an entry to the measurement epoch, the satellite snapshot (GPS) or the
// SBAS list, the channel table and the fix's list of used satellites.
#pragma once
#include <cstdint>

#include "comm/receiver/messages/receiver_message_types.h"

namespace ostrel {

inline constexpr uint8_t kLockStatusUsed = 24;
inline constexpr int kLastGpsSatellite = 32;

struct MeasurementMessage {
  uint8_t left;  // measurements still to come in this epoch
  uint8_t satellite;  // 1..32 GPS, above 32 SBAS
  uint8_t elevation;  // degrees
  uint8_t azimuthHalf;  // degrees / 2
  uint8_t channel;  // from 1
  uint8_t status;
  uint8_t lockStatus;
  uint8_t signal;
  double code;
  double carrier;
  uint32_t range;
  uint32_t dopplerWord;
};

// Reads the message; false for a frame of the wrong length or a satellite
// number of 0, an elevation beyond 90 degrees or an azimuth of 360 or more.
bool ReadMeasurementMessage(const ReceiverFrame& frame, MeasurementMessage& out);

// Adds the measurement to the open epoch (see the header comment); a
// measurement out of turn closes the epoch instead.
void DecodeMeasurement(const MeasurementMessage& m);

// The Doppler word: bits 0..22 magnitude x 0.01 Hz, bit 23 sign, bits 24..31
// a separate byte.
void StoreDoppler(uint32_t word, float& doppler, uint16_t& high);

}  // namespace ostrel
