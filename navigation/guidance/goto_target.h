// The Goto target: one leg from the position where it was started
// (temporary waypoint 1007 "SRCE") to a chosen waypoint. At most one of
// route, Goto and backtrack is active. Every change of the target
// invalidates the navigation solution (without waiting for the update).
#pragma once
#include <cstdint>

#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {

struct GotoLeg {
  LegRecord leg;
  RoutePointRef start;  // {0, 1007}
  uint8_t active;
  RoutePointRef destination;
};

// Starts a Goto from the current fix to waypoint w; 0 without a fix or when
// w is not in use (the previous Goto is cleared either way).
int StartGoto(int w);
void ClearGoto();
// Copies the leg and its ends while a Goto is active; result the active
// byte.
uint8_t GetGotoLeg(LegRecord& leg, RoutePointRef& from, RoutePointRef& to);
// A Goto anew from the present position to the same destination.
void RestartGoto();
// The waypoint the user is heading for (Goto, backtrack leg end, active
// route leg end), else -1.
int GetDestinationWaypoint();

// The Goto as it stands, with its start waypoint, so that it can be put
// back after something else was followed for a while.
struct GotoSnapshot {
  GotoLeg target{};
  WaypointRecord start{};
};
GotoSnapshot SaveGoto();
// Puts a saved active Goto back as it was (same start, leg and destination,
// Goto navigation mode); false with nothing changed when the saved Goto was
// not active or its destination is no longer in use. The caller has ended
// whatever was followed meanwhile.
bool RestoreGoto(const GotoSnapshot& saved);

// The map's position line of the Goto, which ending a Goto erases (any
// thread). The map view sets it at start (InstallMapviewHooks,
// mapview/screen/mapview_hooks.cpp); unset, nothing is erased.
void SetGotoLineEraser(int (*erase)());

// Installs the navigation engine's receivers of the waypoint and route
// stores' notices (stale solution, clear Goto, clear backtrack); the map's
// waypoint overlay receiver is kept. The navigation engine's installer calls
// it at start (InstallNavigationHooks, navigation/state/navigation_hooks.cpp);
// tests that put recorders in their place call it to have the engine's
// again.
void InstallNavigationTargetReceivers();

}  // namespace ostrel
