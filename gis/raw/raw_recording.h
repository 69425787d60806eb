// Raw-data recording of the receiver's measurements, as the receiver
// decoders and the output worker call it. Recording cannot be started yet:
// no raw data file is ever opened, so the recording calls do nothing and
// report that nothing was written. Stopping clears the recording flag under
// the receiver data lock, as closing the raw data file does.
#pragma once
#include <cstdint>

#include "gis/job/data_storage_root.h"

namespace ostrel {

// RawRecordingActive.
bool IsRawRecordingActive();
void SetRawRecordingActive(bool on);
// Ends recording; 1 on success.
int StopRawRecording();
// Makes sure a raw data file is open; 1 when one is.
int StartRawRecording();
// True while a raw data file is open.
bool IsRawDataFileOpen();
// Flushes the raw data file, when one is open.
void FlushRawDataFile();

// Appends the latest measurement epoch when its new-data flag is set.
void RecordObservationEpoch();
// The next satellite (1..32) whose ephemeris waits to be recorded, or -1.
int NextPendingEphemeris();
// 1 when the satellite's ephemeris was appended, 0 when none could be packed.
int RecordEphemeris(int prn);
// Appends an SBAS record (identifier, record, length, a word of the record).
int RecordSbasData(int identifier, const uint8_t* record, int length, uint16_t word);
// Appends a tagged block ("SBAS" or "IREC") stamped with the epoch week.
int RecordReceiverBlock(const char* tag, const uint8_t* data, int length, int16_t week);

// AllEphemeridesRequest: set when recording starts; the epoch step records
// every ephemeris and clears it.
bool IsAllEphemeridesRequested();
void ClearAllEphemeridesRequest();

// Non-zero while reference-station recording runs (the job engine's
// reference-station flag).
bool IsReferenceStationMode();

// Observation epochs recorded (the survey counts occupation steps with it).
uint32_t GetRawEpochCount();

}  // namespace ostrel
