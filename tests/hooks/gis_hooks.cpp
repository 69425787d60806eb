// The GIS: the receiver's fixes logged into the open job and its epochs
// recorded into the raw-data file, a post-processing job's raw recording and
// a closed area's new piece on the map, a recording survey watched by the status
// monitor, and the open job's features over the map.
#include "comm/receiver/state/receiver_recorders.h"
#include "gis/job/job_hooks.h"
#include "gis/logging/gis_logging.h"
#include "gis/map/job_feature_hit.h"
#include "gis/map/open_feature_drawing.h"
#include "gis/raw/raw_receiver_recorder.h"
#include "gis/raw/raw_recording.h"
#include "gis/survey/survey_state.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/view/map_extensions.h"
#include "navigation/state/status_monitor.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallGisSuiteHooks() {
  const bool bound = InstallMapviewSuiteHooks();
  SetReceiverRecorders({.logFix = &LogFixToJob,
                        .recordEpoch = &RecordReceiverEpoch,
                        .recordSbas = &RecordReceiverSbas,
                        .recordBlock = &RecordReceiverDataBlock,
                        .beforeOutputTick = &RecordTickObservations,
                        .afterOutputTick = &RecordTickEphemerides});
  SetJobHooks({.startRawRecording = &StartRawRecording,
               .stopRawRecording = &StopRawRecording,
               .drawOpenFeatureProgress = &DrawOpenFeatureProgress});
  SetStatusMonitorQueries({.surveyRecording = &IsSurveyRecordingActive, .mapCursorMode = &IsMapCursorMode});
  SetMapExtensions({.drawOverImage = &DrawJobFeatures, .identifyAt = &IdentifyJobFeatureAt});
  return bound;
}

}  // namespace ostrel::testing
