// What the navigation engine is following, copied whole: the navigation
// mode, the Goto with its start, the active route with the active leg of
// every route, and the backtrack with its leg. A screen that follows
// something else for a while (the route list's map view of a route) saves
// the state first and puts exactly that back afterwards.
#pragma once
#include <array>
#include <cstdint>

#include "navigation/guidance/backtrack.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"

namespace ostrel {

struct NavigationTargetState {
  int32_t navigationMode = 0;
  int16_t activeRoute = -1;
  GotoSnapshot gotoTarget;
  BacktrackSnapshot backtrack;
  uint32_t routeChanges = 0;
  std::array<int16_t, kRouteCount> activeLegs{};  // travel legs, -1 for a free route
};

NavigationTargetState SaveNavigationTarget();
// Ends whatever is followed now and puts the saved state back: the active
// legs of the routes (when no route changed meanwhile), then the Goto, the
// backtrack or the active route that was followed, or no navigation. A Goto
// whose destination or an active route that is gone is not followed again.
void RestoreNavigationTarget(const NavigationTargetState& saved);

}  // namespace ostrel
