// The receiver's SBAS messages ("$PKVRR,SNW"), packed into 128-byte records
// for the SBAS data table and raw-data recording, and the SBAS data and
// ionosphere blocks ("$PKVRR,SBA,DAT," and "$PKVRR,ION") that only raw-data
// recording keeps.
#pragma once
#include <cstddef>
#include <cstdint>

#include "comm/receiver/messages/receiver_message_types.h"
#include "comm/receiver/state/sbas_data_table.h"

namespace ostrel {

// The full GPS week whose low 8 bits are weekByte, nearest to currentWeek
// (within -128..127 weeks of it).
int ResolveSbasWeek(uint8_t weekByte, int currentWeek);

// Builds the record of the frame; slot receives the SBAS slot (from 0).
// False for a frame of the wrong length. The 8-bit week of the message is
// resolved against currentWeek.
bool BuildSbasRecord(const ReceiverFrame& frame, int currentWeek, uint8_t (&record)[kSbasRecordBytes], int& slot);

// Builds the record, hands it to raw-data recording when recording and
// stores it in the SBAS data table for slots 0..31.
void DecodeSbasMessage(const ReceiverFrame& frame);

// The raw-data blocks: appended only while recording, once an epoch week is
// known.
void RecordSbasBlock(const char* data, size_t length);
void RecordIonosphereBlock(const char* data, size_t length);

}  // namespace ostrel
