// The navigation layer: its stores bind their records to MEMORY.DAT's blocks
// and tell the guidance of route changes. What the map view and the GIS fill
// (the status monitor's queries, the waypoint overlay, the Goto line's
// eraser) stays empty.
#include "navigation/guidance/goto_target.h"
#include "navigation/state/memory_dat_records.h"
#include "navigation/state/status_monitor.h"
#include "navigation/stores/waypoint_notifications.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallNavigationSuiteHooks() {
  SetStatusMonitorQueries({});
  SetWaypointNotifications({});
  InstallNavigationTargetReceivers();
  SetGotoLineEraser(nullptr);
  return BindStoreMemoryDatBlocks() == 0;
}

}  // namespace ostrel::testing
