#include "app/startup/program_hooks.h"

#include "comm/receiver/receiver_recorders.h"
#include "gis/logging/gis_logging.h"
#include "gis/map/job_feature_hit.h"
#include "gis/map/open_feature_drawing.h"
#include "gis/raw/raw_receiver_recorder.h"
#include "gis/survey/survey_state.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_extensions.h"
#include "navigation/fix/status_monitor.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/memory_dat_records.h"
#include "navigation/stores/waypoint_notifications.h"

namespace ostrel {

void InstallProgramHooks() {
  // The receiver's fixes are logged into the open job, and its epochs and
  // data recorded into the raw-data file.
  SetReceiverRecorders({.logFix = &LogFixToJob,
                        .recordEpoch = &RecordReceiverEpoch,
                        .recordSbas = &RecordReceiverSbas,
                        .recordBlock = &RecordReceiverDataBlock,
                        .beforeOutputTick = &RecordTickObservations,
                        .afterOutputTick = &RecordTickEphemerides});
  // MEMORY.DAT carries the stores' records.
  BindStoreMemoryDatBlocks();
  // The device status monitor watches a recording survey's power and gives
  // the map cursor time before it calls the coverage poor.
  SetStatusMonitorQueries({.surveyRecording = &IsSurveyRecordingActive, .mapCursorMode = &IsMapCursorMode});
  // The open job's features lie over the map and answer to the map cursor.
  SetMapExtensions({.drawOverImage = &DrawJobFeatures, .identifyAt = &IdentifyJobFeatureAt});
  // Every waypoint written or deleted redraws its mark on the map.
  WaypointNotifications stores = GetWaypointNotifications();
  stores.updateWaypointOverlay = &UpdateWaypointOverlay;
  SetWaypointNotifications(stores);
  // Ending a Goto erases its line on the map.
  SetGotoLineEraser(&ResetGotoLine);
}

}  // namespace ostrel
