// Raw-data recording: the session that records the receiver's measurements
// into a raw-data file for post-processing (the records are raw_records.h).
//
// A recording runs for a post-processing job (files "<job>.R00" .. ".R99")
// or as a reference-station session (files named from the site, the session
// letters and the GPS date, raw_file_names.h). While recording is active the
// receiver decoders open a file on demand and record, per epoch, the
// measurement epoch and the ephemerides that are new or older than 900 s;
// SBAS data and the receiver's "SBAS" and "IREC" blocks as they come; the
// survey screens add site comments. The header record goes first, written
// by whichever record comes first once a file is open.
//
// Threads: the receiver thread records (its decoders hold the receiver data
// lock around each step), the NMEA output worker records too, the GUI
// thread starts, stops and sets sites. Every session field is read and
// written under the receiver data lock, which each call takes itself; each
// record is appended under the global data lock inside it. Lock order: job
// model, receiver data, global data. StartRawRecording asks the job for its
// file name, so it is never called with the receiver data lock held.
//
// Failures: a record that cannot be written (a full medium), or that would
// cut into the room job logging keeps free on the data storage root
// (DataStorageRoomToKeep, gis/job/data_storage_room.h), closes the file, ends
// recording and reference-station mode and raises "Out of data memory.
// Logging stopped"; nothing is retried. A file that cannot be created does
// the same, and so does a start on a store where the header itself would
// cut into that room (no file is made then). A file that ends so before its
// header is written whole is deleted: it would read as a damaged file, and
// so is one whose recording is stopped before it wrote anything. With
// no file open every Record and Write call returns false.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "frame/device/data_storage_root.h"
#include "frame/storage/storage_files.h"
#include "gis/job/data_storage_room.h"
#include "gis/raw/raw_records.h"

namespace ostrel {

inline constexpr double kEphemerisRecordAge = 900.0;  // seconds
inline constexpr int kRawSatellites = 32;
inline constexpr char kMovingSiteId[] = "????";

// Makes sure a raw-data file is open: true at once when one is. Otherwise
// creates the next one (the job's next "<job>.Rnn", or in reference-station
// mode the next session name of the day, trying at most 702 names that
// exist already) on the data storage root, sets recording active and resets
// the session. False, with recording no longer active (and reference-station
// mode ended) when no file could be created; the out-of-memory alarm is
// raised unless the job's 100 names were all taken.
bool StartRawRecording();
// Closes the file (when one is open) and clears recording-active; whether
// the close succeeded (true with no file).
bool StopRawRecording();
// A fresh session for a new file: the texts of its header, every ephemeris
// pending, the header pending, no last epoch, the observation monitor asked
// to restart.
void ResetRawSession(std::string_view version, std::string_view site);

// The survey's site of the next occupation, in two steps, so that a screen
// can show the file-error box between them when the site could not be saved
// as a control point:
//   PrepareRawSiteOccupation takes the site (none: the SurveySiteId
//   setting) and its INB flag, the occupation kind that follows the survey
//   mode, and adds the site to the control points and saves them when it is
//   to be added (the save's outcome in controlPoints);
//   CommitRawSiteOccupation makes it the session's site and writes the site
//   comment now when the GPS time is known (at the pending site time, or
//   now).
struct RawSiteOccupation {
  std::string siteId;
  int kind = 0;
  bool inb = false;
  StorageError controlPoints = kStorageOk;
};
RawSiteOccupation PrepareRawSiteOccupation(const char* site, bool inb);
void CommitRawSiteOccupation(const RawSiteOccupation& occupation);
// Both steps at once; the control points' save outcome.
StorageError SetRawSiteOccupation(const char* site, bool inb);
// The pending site time (seconds of week) for the next site comment.
void SetRawPendingSiteTime(double seconds);
// Forgets a site that still waits for a file to take its comment.
void ClearRawPendingSite();
// The name of the raw-data file now open; empty when none is.
std::string GetRawDataFileName();
// Observation epochs recorded (the survey counts occupation steps with it).
uint32_t GetRawEpochCount();

bool WriteSiteRecord(double secondsOfWeek);
bool WriteRawHeader(int16_t week);
// Records the receiver's measurement epoch when it is new (its new-data
// flag set and a time of its own) and holds 4 to 14 satellites.
bool RecordObservationEpoch();
// The next satellite (1..32) whose ephemeris waits to be recorded, searching
// on from the last one found; -1 (and the search starts over) when none.
int NextPendingEphemeris();
// Records satellite n's ephemeris; false only when none could be packed
// (or no file is open).
bool RecordEphemeris(int satellite);
// The ephemeris block of satellite n from the store, when n is a GPS
// satellite of the last recorded epoch and its ephemeris usable; records
// n's issue and time as the last recorded. week receives the epoch's week.
bool PackEphemeris(int satellite, EphemerisBlock& block, int16_t& week);
// An SBAS record (128 bytes) as an "EFIL" record of the given number;
// nothing while the header is pending.
bool RecordSbasData(int prn, const uint8_t* record, int length, int week);
// A receiver block behind its 4-character tag, the header first when it is
// pending.
bool RecordReceiverBlock(const char* tag, const uint8_t* data, int length, int16_t week);
// Flushes the raw-data file to the medium (the decoders' every-120th-epoch
// step); a failed flush is a write error.
void FlushRawDataFile();

// Session state, for the decoders, the output worker and the screens.
bool IsRawRecordingActive();
// Job logging has stopped (its store is full or its file failed): recording
// ends with it, as on a failed write (file closed, reference-station mode
// ended, the out-of-memory alarm raised). Nothing when not recording.
void EndRawRecordingWithLogging();
void SetRawRecordingActive(bool on);
bool IsRawDataFileOpen();
bool IsAllEphemeridesRequested();
void ClearAllEphemeridesRequest();

// Non-zero while reference-station recording runs (the job engine's
// reference-station flag).
bool IsReferenceStationMode();
// Raw data is recorded as a reference station (no job): the flag set and
// recording active.
void EnterReferenceStationMode();

}  // namespace ostrel
