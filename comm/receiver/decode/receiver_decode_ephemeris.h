// The receiver's ephemeris message ("$PKVRR,SNV"): the broadcast ephemeris of
// one GPS satellite, packed into the 200-byte record of the ephemeris store.
#pragma once
#include "comm/receiver/messages/receiver_message_types.h"
#include "navigation/almanac/ephemeris_store.h"

namespace ostrel {

// Builds the record from the frame; prn receives the satellite number
// (wire byte 128 plus 1). False for a frame of the wrong length or a
// satellite outside 1..32.
bool BuildEphemerisRecord(const ReceiverFrame& frame, EphemerisRecord& record, int& prn);

// Builds and stores the frame's ephemeris under the global data lock.
void DecodeEphemeris(const ReceiverFrame& frame);

}  // namespace ostrel
