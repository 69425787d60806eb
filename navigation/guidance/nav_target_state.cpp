/*
 * Copies the followed target out under the global lock and later rebuilds it by calling the
 * stores' own stop, clear and restore functions. The save also notes the route change count, which
 * tells the restore whether the leg numbers still apply. The restore ends whatever is followed
 * first, then resumes at most one target, trying Goto, backtrack and route in that order.
 */
#include "navigation/guidance/nav_target_state.h"

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"

namespace ostrel {

NavigationTargetState SaveNavigationTarget() {
  CriticalSectionGuard lock(GlobalDataLock());
  NavigationTargetState saved;
  saved.navigationMode = int32_t(ReadSetting(setting::NavigationMode));
  saved.activeRoute = ReadSetting(setting::ActiveRoute);
  saved.gotoTarget = SaveGoto();
  saved.backtrack = SaveBacktrack();
  saved.routeChanges = RouteChangeCount();
  for (int route = 0; route < kRouteCount; ++route) {
    int leg = -1;
    saved.activeLegs[size_t(route)] = RouteStore::GetActiveLeg(route, leg) ? int16_t(leg) : int16_t(-1);
  }
  return saved;
}

void RestoreNavigationTarget(const NavigationTargetState& saved) {
  StopRouteNavigation();
  ClearGoto();
  if (IsBacktrackRunning()) ClearBacktrack();
  // A different count means a route was edited meanwhile, so a saved leg number might name another
  // leg; the active legs then stay as they are.
  if (RouteChangeCount() == saved.routeChanges) {
    for (int route = 0; route < kRouteCount; ++route) {
      const int leg = saved.activeLegs[size_t(route)];
      if (leg >= 0) RouteStore::SetActiveLegNoRefresh(route, leg);
    }
  }
  if (saved.gotoTarget.target.active) {
    RestoreGoto(saved.gotoTarget);
    return;
  }
  if (saved.backtrack.running) {
    RestoreBacktrack(saved.backtrack);
    return;
  }
  int route = -1;
  // The range check must come before the index is used on the route records.
  const bool followed = saved.activeRoute >= 0 && saved.activeRoute < kRouteCount &&
                        saved.navigationMode == int32_t(0);
  if (followed) route = saved.activeRoute;
  if (route >= 0 && GetRouteRecords()[size_t(route)].inUse) ActivateRoute(route);
}

}  // namespace ostrel
