// A job file as found on the data storage root, perhaps damaged, opened and
// reopened for appending as logging does (its unloadable tail cut first),
// then one feature logged into it: started, logged at a few fixes and
// finished, or started and deleted again. Closed and opened again, the file
// must load whole (the load reaches its end) into the model it had with the
// logged feature behind it, and the values written with that feature must
// read back, one per attribute definition. A feature that did not finish
// (not started, deleted again, or not reported as finished) added no entry;
// only a grid type keeps the one entry it was started with, as logging
// gives it no position (the program logs a grid's points by the grid walk,
// never a grid type as one feature).
//
// Both loads must have taken every record the target's own reading of the
// format finds whole (fuzz_job.h): the first, so that the cut before the
// append loses nothing (the 512-byte blocks and the job-level record, which
// the entries compared do not show, included), and the second, of the file
// with the feature appended. The job-level record and the job kind are the
// same before and after.
//
// Input: a steering byte (the feature type, modulo the job's types), a byte
// whose low bits give the fixes logged and whose bit 7 deletes the feature
// instead of finishing it, then the job file.
#include <cstdint>
#include <filesystem>
#include <string>

#include "frame/device/alarms.h"
#include "frame/base/status_flags.h"
#include "frame/settings/settings_store.h"
#include "gis/job/feature_engine.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_document.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "navigation/fix/averaging_start_time.h"
#include "navigation/state/navigation_state.h"
#include "tests/fuzz/support/fuzz_job.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/test_fix.h"

namespace {

using namespace ostrel;

constexpr const char* kName = "FUZZ.QVJ";
constexpr int16_t kWeek = 2300;

// The current fix, a few metres further north with every step.
void SetFix(int step) { testing::StoreTestFix(45.0 + step * 0.00005, 7.0, 1000.0 + step, kWeek); }

// The model as text: type count, job kind, job-level record, and per entry
// its type field and geometry kind.
std::string Shape(const JobDocument& document, size_t entries) {
  std::string shape = std::to_string(document.featureTypes.Count()) + " kind " + std::to_string(document.jobKind) +
                      " info " + fuzz::JobInfoText(document) + ":";
  for (size_t i = 0; i < entries && i < document.entries.Count(); ++i) {
    const FeatureEntry& entry = document.entries[i];
    shape += " " + std::to_string(entry.typeField) + "/" +
             std::to_string(entry.geometry ? entry.geometry->Kind() + 1 : 0);
  }
  return shape;
}

// How logging one feature ended.
enum class Logged { kNotStarted, kDeleted, kFinished, kNotFinished };

// Logs one feature of type t.
Logged LogOneFeature(uint16_t t, int fixes, bool remove) {
  SetFix(0);
  if (!StartFeature(t, false)) return Logged::kNotStarted;
  if (BeginFeatureLogging()) {
    for (int step = 1; step <= fixes; ++step) {
      SetFix(step);
      LogFeatureVertex(0);
    }
  }
  if (remove) {
    DeleteLastFeature();
    return Logged::kDeleted;
  }
  return FinishFeature(false) ? Logged::kFinished : Logged::kNotFinished;
}

// What a run leaves on the internal storage (the job file, its cut tail, raw
// data files of a post-processing job) goes before the next.
void ClearStorage() {
  ResetJobState();
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::World().Internal()))
    if (entry.is_regular_file()) std::filesystem::remove(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputCursor in(data, size);
  const uint8_t typeChoice = in.Byte();
  const uint8_t how = in.Byte();
  const std::string file(in.Rest());

  fuzz::World();
  ResetSettingsToFactory();
  ResetAlarms();
  ResetJobState();
  InitNavigationState(2);
  SetAveragingStartTime(kNotAveraging);
  StatusFlags().store(0);
  WriteSetting(setting::LogTimeInterval, int16_t(1));
  fuzz::World().WriteFile(std::string("DaVadero/") + kName, file);
  if (!OpenJob(kName)) return ClearStorage(), 0;
  {
    JobModelGuard lock;
    fuzz::CheckLoadTookEveryRecord(file, GetJobDocument());
  }
  if (!ReopenJobFile()) {
    CloseJob(true);
    return ClearStorage(), 0;
  }

  size_t entriesBefore = 0;
  std::string shapeBefore;
  uint16_t types = 0;
  uint16_t type = 0;
  bool grid = false;
  {
    JobModelGuard lock;
    const JobDocument& document = GetJobDocument();
    entriesBefore = document.entries.Count();
    shapeBefore = Shape(document, entriesBefore);
    types = uint16_t(document.featureTypes.Count());
    type = types == 0 ? 0 : uint16_t(typeChoice % types);
    grid = types != 0 && document.featureTypes[type]->IsGrid();
  }
  const Logged outcome = types == 0 ? Logged::kNotStarted : LogOneFeature(type, how & 7, (how & 0x80) != 0);
  const bool finished = outcome == Logged::kFinished;
  CloseJob(true);

  const auto length = std::filesystem::file_size(fuzz::World().Internal() / kName);
  fuzz::Check(OpenJob(kName), "the job file opens again after the append");
  {
    JobModelGuard lock;
    JobDocument& document = GetJobDocument();
    fuzz::Check(document.loadedLength == length, "the appended file loads whole");
    fuzz::CheckLoadTookEveryRecord(fuzz::World().ReadFile(std::string("DaVadero/") + kName), document);
    fuzz::Check(Shape(document, entriesBefore) == shapeBefore, "the features logged before load as they were");
    if (finished) {
      fuzz::Check(document.entries.Count() == entriesBefore + 1, "the logged feature loads");
      const FeatureEntry& logged = document.entries[entriesBefore];
      fuzz::Check(logged.TypeIndex() == type && logged.geometry != nullptr,
                  "the logged feature loads with its type and position");
      AttributeValueList values(16);
      const size_t definitions = document.TypeOf(logged)->definitions.Count();
      fuzz::Check(LoadFeatureAttributeValues(&logged, values) && values.Count() == definitions,
                  "the logged feature's values read back, one per definition");
    } else {
      const size_t kept = outcome == Logged::kNotFinished && grid ? 1 : 0;
      fuzz::Check(document.entries.Count() == entriesBefore + kept, "a feature that did not finish added no entry");
    }
  }
  CloseJob(true);
  ClearStorage();
  return 0;
}
