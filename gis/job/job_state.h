// The state of the open job: the job document, the job file stream, the two
// open-feature slots (nesting levels 0 and 1) and the job's flags and
// values. One instance each for the whole program, reached through the
// accessors below; ResetJobState brings them back to the start-up state
// (program start and tests).
//
// The GUI thread (screens, job engine) and the receiver thread (per-fix
// logging) both use them; the receiver thread changes only the logging
// slots' geometry, measure and timing and the position-logging values.
// Record writes hold the global data lock (WriteJobRecord).
#pragma once
#include <cstdint>
#include <memory>

#include "gis/job/attribute_values.h"
#include "gis/job/job_document.h"
#include "gis/job/job_file_stream.h"
#include "gis/job/job_records.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {

// Running length and area of a line or area being logged; the job engine
// starts, feeds and closes it.
struct MeasureAccumulator {
  uint8_t started = 0;
  double area = 0.0;         // square metres, ring closed back to the first point
  double perimeter = 0.0;    // metres, with the closing side
  double closingSide = 0.0;  // metres
  double areaSum = 0.0;      // radian units, open ring
  double length = 0.0;       // metres, open line
  double minLatitude = 0.0;  // radians
  double maxLatitude = 0.0;  // radians
  PositionFix lastFix{};
  PositionFix firstFix{};
};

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
  uint8_t newFeature = 0;      // a point, line or area was started and is not finished
  uint8_t returnedToParent = 0;
  uint8_t featureLogged = 0;   // a feature was started since the job was opened
  uint8_t referenceStation = 0;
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

  // Position logging.
  uint16_t fixCounter = 0;
  double previousX = 0.0;
  double previousY = 0.0;
  double previousZ = 0.0;
  double lastStep = 0.0;
  double accumulatedDistance = 0.0;
};

JobState& GetJobState();
JobDocument& GetJobDocument();
JobFileStream& GetJobStream();
// Level 0 or 1 (any other level is taken as 0).
OpenFeatureSlot& GetFeatureSlot(int level);
// Closes the job stream, clears the document and both slots, resets the
// state values and the record memory counter.
void ResetJobState();

}  // namespace ostrel
