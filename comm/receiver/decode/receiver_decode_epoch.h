// The receiver's binary position message ("$PKVRR,PBN") completes each
// second's position epoch: it publishes the satellite snapshot, stamps the
// working fix with its time and ECEF position and runs, in this order, the
// fix pipeline, the navigation update, the GIS logging step and raw-data
// recording. It sets the device clock once per run of the program.
#pragma once
#include <cstdint>

#include "comm/receiver/messages/receiver_message_types.h"

namespace ostrel {

struct PositionMessage {
  int32_t milliseconds;  // time of week
  char tag[4];           // wire order
  double x;
  double y;
  double z;
  uint32_t values[5];  // wire offsets 32 to 51
  float value36;       // the second of them as a float
  uint16_t value52;
  uint16_t checksum;
};

// Reads the message; false for a frame of the wrong length, a time of week
// outside the week or a position that is not finite or beyond 1e8 m.
bool ReadPositionMessage(const ReceiverFrame& frame, PositionMessage& out);

// Completes the open epoch (a position sentence and more than 3
// measurements) with the message; otherwise closes the epoch unused.
void CompletePositionEpoch(const PositionMessage& m);

// The week of an epoch at epochSeconds, from the receiver's last week and
// seconds: one more when the epoch is more than half a week behind them (the
// week rolled over since), one less when it is more than half a week ahead.
int16_t EpochWeekOf(uint16_t receiverWeek, int32_t receiverSeconds, int32_t epochSeconds);

}  // namespace ostrel
