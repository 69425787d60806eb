// What the waypoint and route stores tell their neighbours: the map's
// waypoint overlay of every waypoint written or deleted, and the navigation
// target of a route change (the navigation solution goes stale; activating
// a route ends the Goto and backtrack). The receivers are filled at start:
// the overlay's by the map view (InstallMapviewHooks,
// mapview/screen/mapview_hooks.cpp), the other three by the guidance
// (InstallNavigationTargetReceivers, navigation/guidance/goto_target.cpp,
// which InstallNavigationHooks calls). A receiver not filled is not called:
// until then nothing is told.
//
// The stores call these outside GlobalDataLock, on the thread that made the
// change (the PC-link worker included), so a receiver only records the
// change or posts it; it never waits for another thread.
#pragma once
#include <cstdint>

#include "navigation/stores/waypoint_store.h"

namespace ostrel {

struct WaypointNotifications {
  // Slot 0..1007, the record as the writer gave it (or as it was before a
  // delete), show 1 after a write and 0 after a delete.
  void (*updateWaypointOverlay)(int index, WaypointRecord record, uint8_t show) = nullptr;
  void (*invalidateNavSolution)() = nullptr;
  void (*clearGoto)() = nullptr;
  void (*clearBacktrack)() = nullptr;
};

// Replaces the receivers; a null member is not called.
void SetWaypointNotifications(const WaypointNotifications& receivers);
// The receivers now (to change some of them and keep the others).
WaypointNotifications GetWaypointNotifications();

void NotifyWaypointOverlay(int index, const WaypointRecord& record, uint8_t show);
void NotifyNavSolutionStale();
void NotifyClearGoto();
void NotifyClearBacktrack();

}  // namespace ostrel
