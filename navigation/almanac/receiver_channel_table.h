// ReceiverChannelTable: one record per receiver channel (14), kept with the
// satellite page. The receiver's measurement decoder writes the signal
// level, range word, state and satellite of a channel; the satellite page
// owns the bytes between the first and the second of these; the NMEA output
// and the data fields read it.
//
// Every write and every read copies inside the atomic section, the same
// section that guards the published satellite snapshot.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr int kReceiverChannels = 14;

// Channel states the receiver reports.
inline constexpr uint8_t kChannelTracking = 3;
inline constexpr uint8_t kChannelUsed = 5;

struct ReceiverChannelRecord {
  uint32_t signalLevel64;  // signal level x 64
  uint8_t pageFields[8];   // the satellite page's own fields
  uint16_t rangeLow;       // low half of the measurement's range word
  uint16_t signalLevel;
  uint8_t state;  // 3 tracking, 5 used in the fix; 2 also counts as tracking
  uint8_t satellite;  // as received
  uint8_t cleared;    // set to 0 with each measurement
  uint8_t unused19;
};
static_assert(sizeof(ReceiverChannelRecord) == 20);
static_assert(offsetof(ReceiverChannelRecord, pageFields) == 4);
static_assert(offsetof(ReceiverChannelRecord, rangeLow) == 12);
static_assert(offsetof(ReceiverChannelRecord, signalLevel) == 14);
static_assert(offsetof(ReceiverChannelRecord, state) == 16);
static_assert(offsetof(ReceiverChannelRecord, satellite) == 17);
static_assert(offsetof(ReceiverChannelRecord, cleared) == 18);

using ReceiverChannelTable = std::array<ReceiverChannelRecord, kReceiverChannels>;

// The measurement decoder's write of channel 1..14 (other channels are
// ignored): the decoder's five fields, the page's bytes left as they are.
void WriteReceiverChannel(int channel, uint32_t signalLevel64, uint16_t rangeLow, uint16_t signalLevel,
                          uint8_t state, uint8_t satellite);

// A copy of the whole table.
ReceiverChannelTable GetReceiverChannelTable();

// How many of the 14 channels track a satellite (state 2, 3 or 5).
int CountTrackingChannels();

// Empties every record.
void ResetReceiverChannelTable();

}  // namespace ostrel
