// The PC link's almanac upload: one ALM sentence per stored satellite, the
// orbit values scaled to the NMEA ALM units and written as two's complement
// hexadecimal in their fields' widths.
#pragma once
#include <cstddef>
#include <cstdint>

#include "comm/pclink/pc_link_state.h"
#include "navigation/almanac/almanac_store.h"

namespace ostrel {

inline constexpr const char kAlmanacSentenceFormat[] =
    "%d%d%02d%d%02X%04X%02X%04X%04X%06lX%06lX%06lX%06lX,000,000*";

// The scaled integer fields of one almanac record, rounded to the nearest
// unit and masked to their widths (16 or 24 bits).
struct AlmanacSentenceFields {
  uint32_t eccentricity;        // x 2^21, 16 bits
  uint32_t referenceTime;       // / 4096, 8 bits
  uint32_t inclination;         // (i / pi - 0.3) x 2^19, 16 bits
  uint32_t rightAscensionRate;  // true rate x 2^38 / pi, 16 bits
  uint32_t rootSemiMajorAxis;   // x 2^11, 24 bits
  uint32_t perigeeArgument;     // x 2^23 / pi, 24 bits
  uint32_t ascendingNode;       // x 2^23 / pi, 24 bits
  uint32_t meanAnomaly;         // x 2^23 / pi, 24 bits
};
AlmanacSentenceFields ScaleAlmanacRecord(const AlmanacRecord& record);

// Builds the ALM sentence `number` of `total` for satellite prn into buffer
// (at least kPcLinkSentenceBytes + 1 bytes); its length.
size_t FormatAlmanacSentence(const AlmanacRecord& record, int prn, int total, int number, char* buffer);

// Sends the almanac of every satellite 1..32 that has one, each waiting for
// its acknowledgement; stops at the first send that fails. Result 4.
int SendAlmanac(PcLinkState& state);

}  // namespace ostrel
