// The NMEA output's satellite and device-status sentences: "$GPGSV" (the
// satellites in view of the last receiver epoch, with the signal levels of
// the channels that track them) and "$PZTLST," (fix state, receiver position
// flag and battery).
#pragma once
#include <cstdint>

#include "comm/nmea/nmea_sentence_text.h"
#include "comm/receiver/state/satellite_snapshot.h"
#include "navigation/almanac/receiver_channel_table.h"

namespace ostrel {

struct NmeaSatelliteData {
  SatelliteSnapshot snapshot{};
  SbasSatelliteList sbas{};
  ReceiverChannelTable channels{};
  bool waasEnabled = false;  // list the SBAS satellites too
};

// The published snapshot, SBAS list and channel table of one epoch.
NmeaSatelliteData ReadNmeaSatelliteData();

// All GSV sentences (1 to 4) into the text, each with its checksum.
void BuildGsvSentences(const NmeaSatelliteData& s, NmeaSentenceText& out);

struct NmeaStatusData {
  bool hasFix = false;
  uint32_t fixMode = 0;
  bool receiverPosition = false;  // StatusFlags 0x2
  int32_t batteryPermille = 0;
};

NmeaStatusData ReadNmeaStatusData();
void BuildStSentence(const NmeaStatusData& s, NmeaSentenceText& out);

}  // namespace ostrel
