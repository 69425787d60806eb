// Backtrack: leads back along the track log over points picked at least
// 18.52 m apart. The current leg's ends are temporary waypoints 1004
// ("BACK-SRC") and 1005 ("BPnnnn", or "ARRIVED " at the end). While it runs,
// no track is logged (TrackMode 0); the mode it turned off comes back when
// it ends.
#pragma once
#include <cstdint>

#include "navigation/stores/route_store.h"

namespace ostrel {

constexpr float kBacktrackSpacing = 18.52f;  // metres

// Starts backtrack (reverse: legs run from the newest point backwards);
// result the active byte.
int StartBacktrack(int reverse);
// Leg i of backtrack (stores waypoints 1004 and 1005); 1 when backtrack is
// active and 0 <= i < count of selected points.
int GetBacktrackLeg(int i, LegRecord& leg, RoutePointRef& from, RoutePointRef& to, int16_t& count);
// Leg i's length and bearings and its start point, as GetBacktrackLeg works
// them out, but without storing the leg's ends as waypoints 1004 and 1005
// or taking the leg for the one being followed: for drawings of the legs
// ahead. 1 when backtrack is active and 0 <= i < count.
int PeekBacktrackLeg(int i, LegRecord& leg, double& startLatitude, double& startLongitude, int16_t& count);
void ClearBacktrack();
// Whether backtrack navigation runs (not the BacktrackActive setting, which
// tells the direction it was started in).
bool IsBacktrackRunning();
int SetBacktrackLeg(int i);
int GetBacktrackLegIndex(int& i);
// The overlay refresh word (1 whenever the backtrack leg changed); the map
// consumes it.
int16_t TakeBacktrackOverlayRefresh();

}  // namespace ostrel
