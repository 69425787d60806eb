// The state of the open job: the job document, the job file stream, the two
// open-feature slots (nesting levels 0 and 1) and the job's flags and
// values. One instance each for the whole program, reached through the
// accessors below; ResetJobState brings them back to the start-up state
// (program start and tests).
//
// The GUI thread (screens, job engine, map drawing) and the receiver thread
// (per-fix logging) both use them. One recursive lock, the job model lock,
// guards the document, the slots, the geometry, the job state and the record
// memory counter: every job engine operation takes it, the per-fix step holds
// it for its whole step, and whatever walks entries or geometry (drawing, the
// hit test, screens reading values) holds it while it works. Lock order: job
// model, then receiver data, then global data (record writes take the global
// data lock inside WriteJobRecord). Nothing waits for another thread or shows
// a message box while holding it.
#pragma once
#include <cstdint>
#include <memory>

#include "frame/base/critical_section.h"

#include "gis/job/attribute_values.h"
#include "gis/job/job_document.h"
#include "gis/job/job_file_stream.h"
#include "gis/job/job_records.h"
#include "gis/job/measure_accumulator.h"

namespace ostrel {

// A feature being logged at one nesting level.
struct OpenFeatureSlot {
  FeatureEntry* entry = nullptr;  // in the document's entry array; null when free
  uint8_t logging = 0;            // positions are logged for it now
  FeatureTimingRecord timing;     // the current logging period
  PointOffsetRecord pointOffset;  // point and grid features
  LineOffsetRecord lineOffset;    // line and area features (side -1 until set)
  std::unique_ptr<MeasureAccumulator> measure;  // lines and areas only
  RecordArray<AttributeValue> values{16};  // one per attribute definition, in order
  uint8_t positionLogged = 0;  // a position was logged since the feature started
  // A point, line or area started here and not yet finished (not a resumed
  // feature, not a grid point). Kept per level, so finishing a nested
  // feature leaves the parent's flag as it was.
  uint8_t newFeature = 0;

  // Back to a free slot: no entry, no values, no measure, fresh records.
  void Reset();
};

inline constexpr int kNestingLevels = 2;
inline constexpr size_t kJobNameLength = 12;
inline constexpr size_t kJobFileNameLength = 12;  // "JOBNAME1.QVJ"

// Job open status.
enum JobOpenStatus : int32_t {
  kJobOpened = 0,
  kJobLoadFailed = 1,
  kJobCreateFailed = 2,
};

struct JobState {
  int32_t level = 0;           // current nesting level, 0 or 1
  uint8_t jobOpen = 0;
  uint8_t loggingStopped = 0;  // memory or storage ran out; cleared by closing the job
  uint8_t returnedToParent = 0;
  uint8_t featureLogged = 0;   // a feature was started since the job was opened
  int32_t openStatus = kJobOpened;
  char jobName[kJobNameLength + 1] = {};
  char jobFileName[kJobFileNameLength + 1] = {};
  // TrackMode and SavedTrackMode as they were when the job was opened.
  int32_t trackModeAtOpen = 0;
  int32_t savedTrackModeAtOpen = 0;

  FeatureEntry* pickedFeature = nullptr;  // under the map cursor
  int32_t pickedFeatureIndex = -1;
  FeatureEntry* gotoFeature = nullptr;
  FeatureEntry* editedFeature = nullptr;    // reopened by the screens
  FeatureEntry* lastDoneFeature = nullptr;  // source of repeated attributes

  // The grid walk.
  int32_t firstGridPoint = 0;
  int32_t gridPointCount = 0;
  int32_t gridPointsVisited = 0;
  int32_t gridCursor = -1;
  int32_t gridRowMarker = 0;
  int32_t gridColumnMarker = -1;
  // The layout of the last grid created (the walk's columns and rows).
  int32_t gridColumns = 0;
  int32_t gridRows = 0;

  // Grows whenever entries are added or removed or the job changes, so that
  // anything caching entry pointers or indices (the map's hit test) knows to
  // look again.
  uint32_t changeCount = 0;

  // Position logging.
  uint16_t fixCounter = 0;
  double previousX = 0.0;
  double previousY = 0.0;
  double previousZ = 0.0;
  double lastStep = 0.0;
  double accumulatedDistance = 0.0;
};

// The job model lock (recursive).
CriticalSection& JobModelLock();
class JobModelGuard {
 public:
  JobModelGuard() : guard_(JobModelLock()) {}

 private:
  CriticalSectionGuard guard_;
};

JobState& GetJobState();
JobDocument& GetJobDocument();
JobFileStream& GetJobStream();
// Level 0 or 1 (any other level is taken as 0).
OpenFeatureSlot& GetFeatureSlot(int level);
// Closes the job stream, clears the document and both slots, resets the
// state values (all but the change count, which grows by one) and the record
// memory counter.
void ResetJobState();

// A hint the per-fix step reads without the lock: some slot may be logging.
// Clear means nothing is logged and the step returns at once; set, the step
// takes the lock and looks. RefreshLoggingHint recomputes it from the slots
// (call it with the lock held after changing a logging flag or the logging
// stopped flag).
bool IsLoggingHintSet();
void RefreshLoggingHint();

// The reference-station flag: raw data is recorded as a base station. Kept
// apart from the locked state, since the receiver thread reads it while it
// holds the receiver data lock (which comes after the job model lock).
bool IsReferenceStationFlagSet();
void SetReferenceStationFlag(bool on);

}  // namespace ostrel
