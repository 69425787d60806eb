// The raw-data recorder's side of the receiver link: what it records of each
// completed epoch, of the SBAS data and the receiver's data blocks, and on
// the NMEA output's tick between epochs. The program sets these as the
// receiver link's recorders (comm/receiver/state/receiver_recorders.h).
//
// Nothing is recorded while raw recording is off; the first record of a
// session starts its file. Each epoch records the observations and the
// ephemerides that are asked for; every 120 recorded epochs the file is
// flushed and, at a reference station, a store below 6 % free raises the
// low-memory alarm.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct ReceiverDecodeState;

void RecordReceiverEpoch(ReceiverDecodeState& state);
void RecordReceiverSbas(int identifier, const uint8_t* record, int length, uint16_t week);
void RecordReceiverDataBlock(const char* tag, const uint8_t* data, int length, int16_t week);
// The NMEA output's tick: the observations before its sentences, one
// pending ephemeris (or all that are asked for) after them.
void RecordTickObservations();
void RecordTickEphemerides();

}  // namespace ostrel
