#include "geodesy/store_reset.h"

#include "frame/critical_section.h"
#include "frame/memory_dat.h"
#include "frame/program_quit.h"
#include "frame/warm_start.h"
#include "navigation/goto_target.h"
#include "navigation/route_store.h"
#include "navigation/waypoint_message_store.h"
#include "navigation/waypoint_store.h"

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
