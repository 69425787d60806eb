// The map view: the render's progress, the waypoint overlay, the Goto line's
// eraser, the cached symbols and the map cursor's query. Its extensions,
// which the GIS fills, stay empty.
#include "mapdb/config/icons/icon_set.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_extensions.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/state/status_monitor.h"
#include "navigation/stores/waypoint_notifications.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallMapviewSuiteHooks() {
  const bool bound = InstallMapdbSuiteHooks();
  SetStatusMonitorQueries({.mapCursorMode = &IsMapCursorMode});
  SetMapExtensions({});
  SetRenderProgressHook(&ProgressMapDisplay);
  WaypointNotifications stores = GetWaypointNotifications();
  stores.updateWaypointOverlay = &UpdateWaypointOverlay;
  SetWaypointNotifications(stores);
  SetGotoLineEraser(&ResetGotoLine);
  SetMapSymbolIconHook(&ForgetCachedSymbol);
  return bound;
}

}  // namespace ostrel::testing
