/*
 * Drives raw_recording from the receiver's decode steps and the NMEA output's tick. An epoch makes
 * sure a file is open, then under the receiver data lock marks the shared epoch record as new,
 * records the observations and last the ephemerides. That order matters, because an ephemeris is
 * packed only for a satellite of the epoch just taken. Receiver and tick draw on the same new-data
 * flag and ephemeris requests, so what one has recorded the other finds done.
 */
#include "gis/raw/raw_receiver_recorder.h"

#include <cmath>

#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "frame/base/critical_section.h"
#include "frame/device/alarms.h"
#include "frame/device/device_hooks.h"
#include "frame/device/data_storage_root.h"
#include "frame/storage/storage_space.h"
#include "gis/raw/raw_recording.h"

namespace ostrel {
namespace {

constexpr int kRawEpochHookCode = 66;
constexpr uint32_t kEpochsPerFlush = 120;
constexpr int kLowestFreePercent = 6;

void RecordEphemerides() {
  if (IsAllEphemeridesRequested()) {
    for (int prn = 1; prn <= kRawSatellites; ++prn) RecordEphemeris(prn);
    ClearAllEphemeridesRequest();
    return;
  }
  // A satellite that cannot be packed stays pending and the search moves on, so one epoch writes
  // at most one ephemeris here. The loop ends because the search returns -1 after satellite 32.
  for (int prn = NextPendingEphemeris(); prn > 0; prn = NextPendingEphemeris()) {
    if (RecordEphemeris(prn)) return;
  }
}

void CheckReferenceStationSpace() {
  if (!IsReferenceStationMode()) return;
  uint64_t total = 0;
  uint64_t free = 0;
  if (!GetDiskSpace(GetStorageRoot(), total, free) || total == 0) return;
  // The percentage is rounded before the test: 54 free of 1000 gives 5 and raises the alarm, 55 of
  // 1000 gives 5.5, rounds to 6 and does not.
  const auto percent = static_cast<int>(std::llround(100.0 * static_cast<double>(free) / static_cast<double>(total)));
  if (percent < kLowestFreePercent) SetLowMemoryAlarm(true);
}

}  // namespace

void RecordReceiverEpoch(ReceiverDecodeState& state) {
  if (!IsRawRecordingActive()) {
    state.recordedEpochs = 0;
    return;
  }
  // Must come before the guard below, since opening a file may need the job model lock, which
  // ranks ahead of this one. The result needs no check: without a file the record calls return
  // false.
  StartRawRecording();
  CriticalSectionGuard lock(ReceiverDataLock());
  GetReceiverEpochRecord().epoch.newData = 1;
  ReceiverStateHook(kRawEpochHookCode);
  RecordObservationEpoch();
  RecordEphemerides();
  if (++state.recordedEpochs >= kEpochsPerFlush) {
    state.recordedEpochs = 0;
    FlushRawDataFile();
    CheckReferenceStationSpace();
  }
}

void RecordReceiverSbas(int identifier, const uint8_t* record, int length, uint16_t week) {
  // SBAS data does not open a file; it waits until another record has caused one to be made.
  if (!IsRawRecordingActive() || !IsRawDataFileOpen()) return;
  CriticalSectionGuard lock(ReceiverDataLock());
  RecordSbasData(identifier, record, length, week);
}

void RecordReceiverDataBlock(const char* tag, const uint8_t* data, int length, int16_t week) {
  if (!IsRawRecordingActive()) return;
  StartRawRecording();
  CriticalSectionGuard lock(ReceiverDataLock());
  RecordReceiverBlock(tag, data, length, week);
}

void RecordTickObservations() {
  if (IsRawRecordingActive()) RecordObservationEpoch();
}

void RecordTickEphemerides() {
  if (!IsRawRecordingActive()) return;
  // One step with the receiver's: the request is taken by one of them.
  CriticalSectionGuard lock(ReceiverDataLock());
  if (IsAllEphemeridesRequested()) {
    ClearAllEphemeridesRequest();
    for (int prn = 1; prn <= kRawSatellites; ++prn) RecordEphemeris(prn);
  } else if (int prn = NextPendingEphemeris(); prn > 0) {
    RecordEphemeris(prn);
  }
}

}  // namespace ostrel
