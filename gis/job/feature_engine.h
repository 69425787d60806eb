// The job engine's feature operations: starting a feature of a chosen type
// (optionally nested in an open line or area), logging its vertices,
// pausing and resuming, finishing it into the job file, reopening a logged
// feature, deleting or repeating the last one, and the memory and storage
// check that stops logging before the device runs out.
//
// Operations act on the current nesting level unless they take one. Each
// takes the job model lock; entry pointers handed out (GetOpenFeature) stay
// valid only while the caller holds it. Everything runs on the GUI thread
// except LogFeatureVertex, which the per-fix step runs on the receiver
// thread.
#pragma once
#include <cstdint>
#include <string>

#include "gis/job/job_document.h"
#include "gis/job/job_records.h"

namespace ostrel {

// Appends a new entry of feature type t (nested inside the open line or area
// when asked and a feature is open at level 0) and makes it the open feature
// with the definitions' default values. False when the memory check fails,
// the job file is not open, t is not a feature type of the job or one whose
// geometry kind is unknown (nothing is appended then), or the entry record
// cannot be written.
bool StartFeature(int typeIndex, bool nested);
// Starts a logging period of the open feature: resets the distance state,
// switches the track log off, stamps the timing and adds the current fix as
// its first vertex. False when no feature is open or logging is stopped.
bool BeginFeatureLogging();
// The current fix as a vertex of the feature of a level (its geometry is
// made when it has none); nothing without a fix.
void AddFirstFeatureVertex(int level);
// The current fix as the next vertex of the feature of a level (a point
// moves to it; a full line or area part continues in a new part; while the
// receiver averages, the last vertex is replaced).
void LogFeatureVertex(int level);

void StartFeatureTiming(int level);
// Pause: when the open feature is logging, appends its timing (and offset)
// and stops logging it.
void CloseFeatureTiming();
// Appends the timing record of a level's feature and its offset record
// unless both offset distances are 0.
void WriteFeatureTiming(int level);

// Ends the open feature: its timing, values and geometry are appended, the
// slot is freed, a nested feature returns to its parent. With keep the job
// file is not flushed and the map is not drawn (shutdown). False when
// something could not be written: the out-of-memory alarm is then raised
// and logging stops. False as well, without the alarm, when the feature has
// no geometry (no fix was had to make one): it is not logged.
bool FinishFeature(bool keep);
// Closes the ring of the open area (its first vertex appended again) and
// sets the last part's length and area from the measure.
void CloseLineAreaMeasure(bool keep);
// Reopens a logged feature as the open feature (not logging), with its
// values read back from the job file (the definitions' defaults where they
// cannot be read), marked revisited. False when logging is stopped, the job
// file is not open or the entry is not one of the job's.
bool ResumeFeature(FeatureEntry* entry);
// Deletes the open feature: a delete record, its records (which a load
// discards), and its entry is removed; a nested feature returns to its
// parent. References to later entries follow them.
void DeleteLastFeature();
// Finishes the open feature (unless a nested one just returned to its
// parent), starts a feature of the last entry's type with the last entry's
// values and begins logging it.
void RepeatLastFeature();

FeatureEntry* GetOpenFeature();
// Whole seconds the open feature of the current level has been logged in
// its present logging period (GPS time now less the period's start, across
// week ends); 0 when it is not being logged.
int32_t GetOpenFeatureOccupationSeconds();
bool IsFeatureLoggingActive();
bool HasFeaturePositionLogged();
// A point, line or area was started at the current level and is not finished.
bool IsNewFeatureOpen();
bool IsNestedFeatureOpen();
bool IsAnyFeatureLogging();
bool CanStartNestedFeature();
bool CanRepeatFeature();
// The open feature's offset record: a PointOffsetRecord for point and grid
// types, a LineOffsetRecord for lines and areas; null when none is open.
JobRecord* GetFeatureOffsetRecord();

// The memory and storage check before a new feature and after each logged
// fix. On failure: the open feature's timing is closed, "Out of data memory.
// Logging stopped" is raised and logging stops until the job is closed.
// Nearly exhausted: "Low data memory" is raised and the check passes. It
// passes while the free room of the data storage root holds what
// DataStorageRoomToKeep asks (with 10000 bytes more for a new feature). The
// check for a new feature asks the storage for its free space; the check
// after a fix reuses that figure (less what was written since) for up to a
// second.
bool CheckJobMemory(bool newFeature);
// The next check asks the storage again (the job state's reset, tests).
void ForgetStorageSpace();
// Clears the low-memory and out-of-memory alarms.
void ClearMemoryAlarms();

// The fix quality of the status lines: the PDOP ("%.1f") and the satellites
// used ("%d", " W" behind when SBAS-corrected); "--" for both without a fix.
bool FormatPdopAndSatellites(std::string& satellites, std::string& pdop);

}  // namespace ostrel
