/*
 * Guards a single table of channel records with AtomicSection. Writers fill one record under it
 * and readers work on a full copy, so counting runs outside the section.
 */
#include "navigation/almanac/receiver_channel_table.h"

#include "frame/base/atomic_section.h"

namespace ostrel {
namespace {

ReceiverChannelTable table{};

bool IsTracking(uint8_t state) { return state == 2 || state == kChannelTracking || state == kChannelUsed; }

}  // namespace

void WriteReceiverChannel(int channel, uint32_t signalLevel64, uint16_t rangeLow, uint16_t signalLevel,
                          uint8_t state, uint8_t satellite) {
  // Channels count from 1, so channel 14 lands in index 13; the check keeps the subtraction below
  // from leaving the array.
  if (channel < 1 || channel > kReceiverChannels) return;
  AtomicSection atomic;
  ReceiverChannelRecord& r = table[size_t(channel - 1)];
  // Fields are assigned one by one because assigning a whole record would overwrite pageFields.
  r.signalLevel64 = signalLevel64;
  r.rangeLow = rangeLow;
  r.signalLevel = signalLevel;
  r.state = state;
  r.satellite = satellite;
  r.cleared = 0;
}

ReceiverChannelTable GetReceiverChannelTable() {
  AtomicSection atomic;
  return table;
}

int CountTrackingChannels() {
  const ReceiverChannelTable copy = GetReceiverChannelTable();
  int count = 0;
  for (const ReceiverChannelRecord& r : copy) count += IsTracking(r.state) ? 1 : 0;
  return count;
}

void ResetReceiverChannelTable() {
  AtomicSection atomic;
  table = {};
}

}  // namespace ostrel
