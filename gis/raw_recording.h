// Raw-data recording of the receiver's measurements. Recording cannot be
// started yet; stopping it clears the recording flag under the receiver data
// lock, as closing the raw data file does.
#pragma once

namespace ostrel {

// RawRecordingActive.
bool IsRawRecordingActive();
// Ends recording; 1 on success.
int StopRawRecording();

}  // namespace ostrel
