#include "gis/job/job_state.h"

#include <atomic>

#include "gis/job/feature_engine.h"

namespace ostrel {
namespace {

// Built before the first screen and never destroyed, so a worker thread
// still running at exit never meets a dead object.
struct JobGlobals {
  CriticalSection lock;
  JobState state;
  JobDocument document;
  JobFileStream stream;
  OpenFeatureSlot slots[kNestingLevels];
  std::atomic<bool> loggingHint{false};
  std::atomic<bool> referenceStation{false};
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
  newFeature = 0;
}

CriticalSection& JobModelLock() { return Globals().lock; }
JobState& GetJobState() { return Globals().state; }
JobDocument& GetJobDocument() { return Globals().document; }
JobFileStream& GetJobStream() { return Globals().stream; }

OpenFeatureSlot& GetFeatureSlot(int level) {
  return Globals().slots[level == 1 ? 1 : 0];
}

void ResetJobState() {
  JobGlobals& globals = Globals();
  CriticalSectionGuard lock(globals.lock);
  globals.stream.Init();
  for (OpenFeatureSlot& slot : globals.slots) slot.Reset();
  globals.document.Clear();
  // The change count goes on growing: a cache keyed on it (the map's hit
  // test) must not take the new start for the job it saw before.
  const uint32_t changes = globals.state.changeCount;
  globals.state = JobState{};
  globals.state.changeCount = changes + 1;
  globals.loggingHint.store(false);
  globals.referenceStation.store(false);
  ForgetStorageSpace();
}

bool IsLoggingHintSet() { return Globals().loggingHint.load(); }

void RefreshLoggingHint() {
  JobGlobals& globals = Globals();
  bool logging = false;
  if (!globals.state.loggingStopped) {
    for (int level = 0; level <= globals.state.level && level < kNestingLevels; ++level) {
      logging = logging || (globals.slots[level].entry != nullptr && globals.slots[level].logging);
    }
  }
  globals.loggingHint.store(logging);
}

bool IsReferenceStationFlagSet() { return Globals().referenceStation.load(); }
void SetReferenceStationFlag(bool on) { Globals().referenceStation.store(on); }

}  // namespace ostrel
