#include "gis/raw/raw_recording.h"

#include <atomic>

#include "frame/base/critical_section.h"

namespace ostrel {
namespace {

std::atomic<bool> rawRecordingActive{false};
std::atomic<bool> allEphemeridesRequest{false};

}  // namespace

bool IsRawRecordingActive() { return rawRecordingActive.load(); }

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

bool IsReferenceStationMode() { return false; }

}  // namespace ostrel
