// Clearing the waypoint and route stores from the setup screens, and the
// factory reset of the whole system.
#pragma once

namespace ostrel {

// Factory reset: clears the warm-start marker (so the shutdown writes no
// MEMORY.DAT), deletes MEMORY.DAT and asks for a quit with restart (999); the
// next run starts with factory state.
void ResetAllAndExit();

// Ends the Goto, deletes every route, resets the waypoint and waypoint
// message stores (the name index is left empty) and stops route navigation.
void ClearAllWaypointsAndRoutes();

// Ends the Goto, deletes every route and stops route navigation.
void ClearAllRoutes();

}  // namespace ostrel
