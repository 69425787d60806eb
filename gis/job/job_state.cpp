#include "gis/job/job_state.h"

namespace ostrel {
namespace {

// Built before the first screen and never destroyed, so a worker thread
// still running at exit never meets a dead object.
struct JobGlobals {
  JobState state;
  JobDocument document;
  JobFileStream stream;
  OpenFeatureSlot slots[kNestingLevels];
};

JobGlobals& Globals() {
  static JobGlobals* globals = new JobGlobals;
  return *globals;
}

}  // namespace

void OpenFeatureSlot::Reset() {
  entry = nullptr;
  logging = 0;
  timing = FeatureTimingRecord{};
  pointOffset = PointOffsetRecord{};
  lineOffset = LineOffsetRecord{};
  measure.reset();
  values.Clear();
  positionLogged = 0;
}

JobState& GetJobState() { return Globals().state; }
JobDocument& GetJobDocument() { return Globals().document; }
JobFileStream& GetJobStream() { return Globals().stream; }

OpenFeatureSlot& GetFeatureSlot(int level) {
  return Globals().slots[level == 1 ? 1 : 0];
}

void ResetJobState() {
  JobGlobals& globals = Globals();
  globals.stream.Init();
  for (OpenFeatureSlot& slot : globals.slots) slot.Reset();
  globals.document.Clear();
  globals.state = JobState{};
}

}  // namespace ostrel
