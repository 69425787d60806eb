/*
 * Decides what the data-collection key opens. ReadChoice takes a snapshot of the job state under
 * the lock, and OpenDataCollection then tests it in a fixed order: open feature, goto feature, new
 * feature, closing the job. A goto feature goes through ResumeGotoFeature first, and its logging
 * screen opens once that succeeds.
 */
#include "screens/gis/start/open_data_collection.h"

#include "gis/job/feature_engine.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/raw/raw_recording.h"
#include "screens/gis/feature/feature_logging_screen.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "screens/gis/start/welcome_screen.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace {

// What the job state says the key does, read under the job model lock.
struct Choice {
  FeatureEntry* open = nullptr;
  FeatureEntry* gotoFeature = nullptr;
  bool gotoIsGrid = false;
  bool canStartFeature = false;
};

Choice ReadChoice() {
  JobModelGuard lock;
  Choice c;
  const JobState& state = GetJobState();
  const JobDocument& document = GetJobDocument();
  c.open = GetOpenFeature();
  c.gotoFeature = state.gotoFeature;
  if (c.gotoFeature) {
    const FeatureTypeRecord* type = document.TypeOf(*c.gotoFeature);
    c.gotoIsGrid = type != nullptr && type->IsGrid();
  }
  // A job without entries has no first type, so it does not count as a grid job and can still
  // start a feature.
  const FeatureTypeRecord* firstType = document.entries.IsEmpty() ? nullptr : document.TypeOf(document.entries[0]);
  const bool gridJob = firstType != nullptr && firstType->IsGrid();
  // When one of these conditions fails and no feature is open or being gone to, the key ends in
  // the question whether to close the job.
  c.canStartFeature = !state.loggingStopped && !document.featureTypes.IsEmpty() && state.gridPointCount == 0 && !gridJob;
  return c;
}

// Reopens the feature the user went to for logging (a grid point) or for
// editing; false when it cannot be resumed.
bool ResumeGotoFeature(gui::GuiWidget* caller, FeatureEntry* feature, bool grid) {
  // The fix is checked before the job file is reopened, so a grid point without a fix leaves the
  // file alone.
  if (grid && !HasPositionFix()) {
    ShowNoFixBox(caller);
    return false;
  }
  if (!IsJobFileOpen() && !ReopenJobFile()) {
    ShowCannotUpdateBox(caller);
    return false;
  }
  // The visited count and editedFeature change after this succeeds; a failed resume leaves both as
  // they were.
  if (!ResumeFeature(feature)) return false;
  if (grid) {
    BeginFeatureLogging();
    JobModelGuard lock;
    ++GetJobState().gridPointsVisited;
  } else {
    JobModelGuard lock;
    GetJobState().editedFeature = feature;
  }
  return true;
}

}  // namespace

int OpenDataCollection(gui::GuiWidget* caller) {
  if (IsReferenceStationMode()) return 1;
  if (!IsJobOpen()) {
    OpenScreen(new WelcomeScreen);
    return 0;
  }
  const Choice c = ReadChoice();
  if (c.open) {
    OpenScreen(new FeatureLoggingScreen(c.open, true));
    return 0;
  }
  if (c.gotoFeature) {
    if (!ResumeGotoFeature(caller, c.gotoFeature, c.gotoIsGrid)) return 1;
    OpenScreen(new FeatureLoggingScreen(c.gotoFeature, true));
    return 0;
  }
  if (c.canStartFeature) {
    OpenScreen(new NewFeatureScreen(false));
    return 0;
  }
  // The result is 0 whatever the user answers, because the question itself counts as an action.
  if (AskCloseJob(caller)) OpenScreen(new WelcomeScreen);
  return 0;
}

}  // namespace ostrel
