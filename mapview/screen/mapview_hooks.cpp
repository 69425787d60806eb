/*
 * Registers the map view's functions as callbacks with the renderer, the waypoint stores, the goto
 * target, the symbol icons and the status monitor.
 */
#include "mapview/screen/mapview_hooks.h"

#include "mapdb/config/icons/icon_set.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_update.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/state/status_monitor.h"
#include "navigation/stores/waypoint_notifications.h"

namespace ostrel {

void InstallMapviewHooks() {
  SetRenderProgressHook(&ProgressMapDisplay);
  // The table is read, changed in one entry and written back, so entries set by others survive;
  // the status monitor queries below work likewise.
  WaypointNotifications stores = GetWaypointNotifications();
  stores.updateWaypointOverlay = &UpdateWaypointOverlay;
  SetWaypointNotifications(stores);
  SetGotoLineEraser(&ResetGotoLine);
  SetMapSymbolIconHook(&ForgetCachedSymbol);
  StatusMonitorQueries queries = GetStatusMonitorQueries();
  queries.mapCursorMode = &IsMapCursorMode;
  SetStatusMonitorQueries(queries);
}

}  // namespace ostrel
