// The navigation layer's hooks as the program fills them
// (InstallNavigationHooks: the guidance told of route changes, the stores'
// records bound to MEMORY.DAT's blocks). What the map view and the GIS fill
// (the status monitor's queries, the waypoint overlay, the Goto line's
// eraser) stays empty.
#include "navigation/guidance/goto_target.h"
#include "navigation/state/navigation_hooks.h"
#include "navigation/state/status_monitor.h"
#include "navigation/stores/waypoint_notifications.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallNavigationSuiteHooks() {
  SetStatusMonitorQueries({});
  SetWaypointNotifications({});
  SetGotoLineEraser(nullptr);
  return InstallNavigationHooks() == 0;
}

}  // namespace ostrel::testing
