// The receiver's almanac sentence ("$GPALM", NMEA 0183): the almanac of one
// satellite, stored in the almanac store.
#pragma once
#include <cstdint>

#include "comm/receiver/messages/receiver_message_types.h"
#include "navigation/almanac/almanac_store.h"

namespace ostrel {

// The raw fields of the sentence.
struct AlmanacSentence {
  int total;
  int number;
  int prn;
  int week;
  uint32_t health;
  uint32_t eccentricity;
  uint32_t referenceTime;
  uint32_t inclination;    // 16-bit two's complement
  uint32_t ascensionRate;  // 16-bit two's complement
  uint32_t rootA;
  uint32_t perigee;        // 24-bit two's complement
  uint32_t ascendingNode;  // 24-bit two's complement
  uint32_t meanAnomaly;    // 24-bit two's complement
};

// Reads the fields; false when a field or separator is missing, or the
// satellite (1..32), sentence numbers (1..32) or semi-major axis (not 0)
// are out of range.
bool ReadAlmanacSentence(const ReceiverFrame& frame, AlmanacSentence& out);

// The 56-byte record of the fields (checksum left 0).
AlmanacRecord BuildAlmanacRecord(const AlmanacSentence& s);

// Stores the record of the sentence's satellite.
void DecodeAlmanac(const AlmanacSentence& s);

}  // namespace ostrel
