#include "navigation/state/store_reset.h"

#include "frame/base/critical_section.h"
#include "frame/device/memory_dat.h"
#include "frame/window/program_quit.h"
#include "frame/settings/warm_start.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr int kForcedReset = 2;

}  // namespace

void ResetAllAndExit() {
  SetWarmStartMarker(0);
  DeleteMemoryDat();
  QuitApplication(kRestartQuitCode);
}

void ClearAllWaypointsAndRoutes() {
  // One lock over the whole clearing, so the PC link never sees routes that
  // point at waypoints already freed.
  CriticalSectionGuard lock(GlobalDataLock());
  ClearGoto();
  RouteStore::DeleteAll();
  WaypointStore::Validate(kForcedReset);  // rebuilds the name index empty
  WaypointMessageStore::Validate(kForcedReset);
  StopRouteNavigation();
}

void ClearAllRoutes() {
  CriticalSectionGuard lock(GlobalDataLock());
  ClearGoto();
  RouteStore::DeleteAll();
  StopRouteNavigation();
}

}  // namespace ostrel
