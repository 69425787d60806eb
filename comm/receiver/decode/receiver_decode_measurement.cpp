/*
 * Takes the measurements of an open epoch one at a time and spreads each accepted one over the
 * tables that describe the tracked satellites. DecodeMeasurement first checks the message against
 * the epoch state and the countdown, then fills the epoch block under the receiver data lock, and
 * after that the satellite lists, the channel table and the working fix. The position decoder must
 * have opened the epoch and reset the counts beforehand. A countdown of 0 marks the epoch
 * complete.
 */
#include "comm/receiver/decode/receiver_decode_measurement.h"

#include "comm/receiver/decode/receiver_decode_fields.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "comm/receiver/state/satellite_snapshot.h"
#include "frame/base/critical_section.h"
#include "navigation/almanac/receiver_channel_table.h"

namespace ostrel {
namespace {

constexpr uint8_t kHighestElevation = 90;
constexpr uint8_t kAzimuthHalfLimit = 180;
constexpr uint32_t kDopplerMagnitude = 0x7FFFFF;
constexpr uint32_t kDopplerSign = 0x800000;
constexpr double kDopplerUnit = 0.01;
constexpr uint32_t kSignalScale = 64;

bool IsSbas(uint8_t satellite) { return satellite > kLastGpsSatellite; }

// The countdown must fall strictly but may skip: 5 after 7 is accepted, a second 5 is not.
// kNoLeftCount lets the first measurement start at any number.
bool Accepts(const ReceiverDecodeState& state, uint8_t left) {
  return state.epochState == kEpochPositionReceived && state.time.week != 0 &&
         (state.lastLeft == kNoLeftCount || state.lastLeft > left);
}

// The caller holds the lock and has checked that the block has room for entry e.count.
void FillEpochEntry(const MeasurementMessage& m, ReceiverEpochRecord& record) {
  ReceiverMeasurementEpoch& e = record.epoch;
  const auto i = static_cast<size_t>(e.count);
  e.seconds = 0;
  e.channel[i] = m.channel;
  e.elevation[i] = m.elevation;
  e.azimuth[i] = m.azimuthHalf;
  // SBAS satellites are renumbered from 1, so 33 is stored as 1; record.system tells it apart from
  // GPS satellite 1.
  e.satellite[i] = static_cast<uint8_t>(IsSbas(m.satellite) ? m.satellite - kLastGpsSatellite : m.satellite);
  e.signal[i] = m.signal;
  e.carrier[i] = m.carrier;
  // The unsigned wire value is taken as signed before widening: 0xFFFFFFFF becomes -1.0.
  e.range[i] = static_cast<double>(static_cast<int32_t>(m.range));
  e.code[i] = m.code;
  e.status[i] = m.status;
  StoreDoppler(m.dopplerWord, e.doppler[i], e.dopplerHigh[i]);
  record.system[i] = IsSbas(m.satellite) ? MeasurementSystem::kSbas : MeasurementSystem::kGps;
  ++e.count;
}

void AddToSnapshot(const MeasurementMessage& m) {
  SatelliteSnapshot& s = WorkingSatelliteSnapshot();
  s.reserved = 0;
  s.hasDirection = 1;
  // A full snapshot drops the entry, while the other tables still receive the measurement.
  if (s.count < 0 || s.count >= kSnapshotEntries) return;
  SnapshotEntry& entry = s.entries[s.count];
  // The message halves the azimuth to fit a byte; 179 becomes 358 degrees.
  entry.azimuth = static_cast<int16_t>(m.azimuthHalf * 2);
  entry.rangeLow = static_cast<uint16_t>(m.range & 0xFFFF);
  entry.satellite = m.satellite;
  entry.elevation = m.elevation;
  entry.present = 1;
  ++s.count;
}

void AddToSbasList(const MeasurementMessage& m) {
  SbasSatelliteList& list = WorkingSbasSatelliteList();
  if (list.count >= kSbasListEntries) return;
  list.entries[list.count] = {static_cast<int16_t>(m.azimuthHalf * 2), m.elevation, m.satellite};
  list.channel[list.count] = static_cast<uint8_t>(m.channel - 1);
  ++list.count;
}

// Relies on FillWorkingFix having emptied the list for this epoch. Satellites beyond its capacity
// are left out.
void AddUsedSatellite(const MeasurementMessage& m, PositionFix& fix) {
  if (m.lockStatus != kLockStatusUsed || fix.satellitesUsed >= sizeof fix.satellites) return;
  fix.satellites[fix.satellitesUsed] = m.satellite;
  ++fix.satellitesUsed;
}

}  // namespace

// Sign and magnitude, not two's complement: 0x05800064 has magnitude 100 and the sign bit set,
// giving -1.00 Hz, and a high byte of 5.
void StoreDoppler(uint32_t word, float& doppler, uint16_t& high) {
  double value = static_cast<double>(word & kDopplerMagnitude) * kDopplerUnit;
  if ((word & kDopplerSign) != 0) value = -value;
  doppler = static_cast<float>(value);
  high = static_cast<uint16_t>(word >> 24);
}

bool ReadMeasurementMessage(const ReceiverFrame& frame, MeasurementMessage& out) {
  const ReversedPayload p(frame, kReceiverMca);
  if (!p.Valid()) return false;
  out.left = p.U8(2);
  out.satellite = p.U8(3);
  out.elevation = p.U8(4);
  out.azimuthHalf = p.U8(5);
  out.channel = p.U8(6);
  out.status = p.U8(7);
  out.lockStatus = p.U8(8);
  out.signal = p.U8(10);
  out.code = p.F64(12);
  out.carrier = p.F64(20);
  out.range = p.U32(28);
  out.dopplerWord = p.U32(32);
  return out.satellite != 0 && out.elevation <= kHighestElevation && out.azimuthHalf < kAzimuthHalfLimit;
}

void DecodeMeasurement(const MeasurementMessage& m) {
  ReceiverDecodeState& state = GetReceiverDecodeState();
  if (!Accepts(state, m.left)) {
    // Idle also refuses the rest of this epoch's measurements, until the next position sentence
    // opens a new one.
    state.epochState = kEpochIdle;
    return;
  }
  state.lastLeft = m.left;
  ReceiverEpochRecord& record = GetReceiverEpochRecord();
  // A full block drops the measurement from every table. The state then stays
  // kEpochPositionReceived even at a count of 0, which CompletePositionEpoch accepts as well.
  if (record.epoch.count >= kEpochMeasurements) return;
  {
    // The raw-data recorder copies the block under this lock from another thread.
    CriticalSectionGuard lock(ReceiverDataLock());
    FillEpochEntry(m, record);
  }
  if (IsSbas(m.satellite)) {
    AddToSbasList(m);
  } else {
    AddToSnapshot(m);
  }
  const uint8_t channelState = m.lockStatus == kLockStatusUsed ? kChannelUsed : kChannelTracking;
  WriteReceiverChannel(m.channel, m.signal * kSignalScale, static_cast<uint16_t>(m.range & 0xFFFF), m.signal,
                       channelState, m.satellite);
  AddUsedSatellite(m, state.working.fix);
  if (m.left == 0) state.epochState = kEpochMeasurementsComplete;
}

}  // namespace ostrel
