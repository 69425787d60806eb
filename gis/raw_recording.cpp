/*
 * Keeps the recording flag atomic, so it can be read without the receiver data lock that stopping
 * takes.
 */
#include "gis/raw_recording.h"

#include <atomic>

#include "frame/critical_section.h"

namespace ostrel {
namespace {

std::atomic<bool> rawRecordingActive{false};

}  // namespace

bool IsRawRecordingActive() { return rawRecordingActive.load(); }

int StopRawRecording() {
  CriticalSectionGuard lock(ReceiverDataLock());
  rawRecordingActive.store(false);
  return 1;
}

}  // namespace ostrel
