#include "gis/raw/raw_recording.h"

#include <atomic>

#include "frame/base/critical_section.h"
#include "gis/job/job_state.h"

namespace ostrel {
namespace {

std::atomic<bool> rawRecordingActive{false};
std::atomic<bool> allEphemeridesRequest{false};

}  // namespace

bool IsRawRecordingActive() { return rawRecordingActive.load(); }

void SetRawRecordingActive(bool on) { rawRecordingActive.store(on); }

int StopRawRecording() {
  CriticalSectionGuard lock(ReceiverDataLock());
  rawRecordingActive.store(false);
  return 1;
}

int StartRawRecording() { return 0; }

bool IsRawDataFileOpen() { return false; }

void FlushRawDataFile() {}

void RecordObservationEpoch() {}

int NextPendingEphemeris() { return -1; }

int RecordEphemeris(int) { return 0; }

int RecordSbasData(int, const uint8_t*, int, uint16_t) { return 0; }

int RecordReceiverBlock(const char*, const uint8_t*, int, int16_t) { return 0; }

bool IsAllEphemeridesRequested() { return allEphemeridesRequest.load(); }

void ClearAllEphemeridesRequest() { allEphemeridesRequest.store(false); }

bool IsReferenceStationMode() { return IsReferenceStationFlagSet(); }

// No raw data file is ever opened, so no epoch has been recorded.
uint32_t GetRawEpochCount() { return 0; }

}  // namespace ostrel
