/*
 * Connects the job, survey and raw-recording functions to the receiver, the map view and the
 * status monitor by handing over their addresses in tables. InstallGisHooks does all of it in one
 * call.
 */
#include "gis/gis_hooks.h"

#include "comm/receiver/state/receiver_recorders.h"
#include "gis/job/job_hooks.h"
#include "gis/logging/gis_logging.h"
#include "gis/map/job_feature_hit.h"
#include "gis/map/open_feature_drawing.h"
#include "gis/raw/raw_receiver_recorder.h"
#include "gis/raw/raw_recording.h"
#include "gis/survey/survey_state.h"
#include "mapview/view/map_extensions.h"
#include "navigation/state/status_monitor.h"

namespace ostrel {

void InstallGisHooks() {
  // The entries are matched by member name, so a function added here must have the signature its
  // member declares.
  SetReceiverRecorders({.logFix = &LogFixToJob,
                        .recordEpoch = &RecordReceiverEpoch,
                        .recordSbas = &RecordReceiverSbas,
                        .recordBlock = &RecordReceiverDataBlock,
                        .beforeOutputTick = &RecordTickObservations,
                        .afterOutputTick = &RecordTickEphemerides,
                        .wantsOutputTick = &IsRawRecordingActive});
  SetJobHooks({.startRawRecording = &StartRawRecording,
               .stopRawRecording = &StopRawRecording,
               .drawOpenFeatureProgress = &DrawOpenFeatureProgress});
  // The present set is read, one entry changed and the whole written back, so the other queries
  // keep their values.
  StatusMonitorQueries queries = GetStatusMonitorQueries();
  queries.surveyRecording = &IsSurveyRecordingActive;
  SetStatusMonitorQueries(queries);
  SetMapExtensions({.drawOverImage = &DrawJobFeatures, .identifyAt = &IdentifyJobFeatureAt});
}

}  // namespace ostrel
