#include "app/startup/program_hooks.h"

#include <cstdint>
#include <cstdio>

#include "app/startup/program_steps.h"
#include "app/startup/startup_screens.h"
#include "comm/receiver/state/receiver_recorders.h"
#include "gis/job/job_hooks.h"
#include "gis/logging/gis_logging.h"
#include "gis/map/job_feature_hit.h"
#include "gis/map/open_feature_drawing.h"
#include "gis/raw/raw_receiver_recorder.h"
#include "gis/raw/raw_recording.h"
#include "gis/survey/survey_state.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_extensions.h"
#include "navigation/state/status_monitor.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/state/memory_dat_records.h"
#include "navigation/stores/waypoint_notifications.h"
#include "screens/makers/screen_makers.h"
#include "screens/setup/language_screen.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/edit/position_entry_screen.h"
#include "ui/region/region_screen.h"

namespace ostrel {

bool InstallProgramHooks() {
  // The receiver's fixes are logged into the open job, and its epochs and
  // data recorded into the raw-data file.
  SetReceiverRecorders({.logFix = &LogFixToJob,
                        .recordEpoch = &RecordReceiverEpoch,
                        .recordSbas = &RecordReceiverSbas,
                        .recordBlock = &RecordReceiverDataBlock,
                        .beforeOutputTick = &RecordTickObservations,
                        .afterOutputTick = &RecordTickEphemerides});
  // A post-processing job records raw data while its file is open, and an
  // area closed by its measure shows its new piece on the map.
  SetJobHooks({.startRawRecording = &StartRawRecording,
               .stopRawRecording = &StopRawRecording,
               .drawOpenFeatureProgress = &DrawOpenFeatureProgress});
  // The device status monitor watches a recording survey's power and gives
  // the map cursor time before it calls the coverage poor.
  SetStatusMonitorQueries({.surveyRecording = &IsSurveyRecordingActive, .mapCursorMode = &IsMapCursorMode});
  // The open job's features lie over the map and answer to the map cursor.
  SetMapExtensions({.drawOverImage = &DrawJobFeatures, .identifyAt = &IdentifyJobFeatureAt});
  // A long render shows the map image drawn so far on the map screen.
  SetRenderProgressHook(&ProgressMapDisplay);
  // Every waypoint written or deleted redraws its mark on the map.
  WaypointNotifications stores = GetWaypointNotifications();
  stores.updateWaypointOverlay = &UpdateWaypointOverlay;
  SetWaypointNotifications(stores);
  // A waypoint or route changed under the navigation target makes the
  // solution stale, and activating a route ends the Goto and the backtrack.
  InstallNavigationTargetReceivers();
  // Ending a Goto erases its line on the map.
  SetGotoLineEraser(&ResetGotoLine);
  // A map symbol icon fetched from an icon set may take the place of the
  // bitmaps of the symbol the map drawing has cached.
  SetMapSymbolIconHook(&ForgetCachedSymbol);
  // The region screens open the position entry, and the language screen of
  // the first start is followed by the disclaimer.
  SetPositionEntryOpener(&OpenPositionEntryScreen);
  SetFirstStartSuccessor(&OpenDisclaimerScreen);
  // The navigation pages, the map and its context menu open the waypoint,
  // setup and data-collection screens, the waypoint screens open data
  // collection, the page switching makes the map page and the waypoint
  // editing opens the map position, the route list and the Find lists.
  InstallScreenMakers();
  // MEMORY.DAT carries the stores' records: one that does not fit its block
  // would be neither loaded nor saved.
  if (const uint32_t unbound = BindStoreMemoryDatBlocks(); unbound != 0) {
    RecordProgramStep("BindStoreMemoryDatBlocks failed");
    std::fprintf(stderr, "ostrel: the store record of MEMORY.DAT block %u does not fit the block\n",
                 unsigned(unbound));
    return false;
  }
  return true;
}

}  // namespace ostrel
