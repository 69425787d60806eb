// Backtrack: leads back along the track log over points picked at least
// 18.52 m apart. The current leg's ends are temporary waypoints 1004
// ("BACK-SRC") and 1005 ("BPnnnn", or "ARRIVED " at the end). While it runs,
// no track is logged (TrackMode 0); the mode it turned off comes back when
// it ends.
#pragma once
#include <cstdint>
#include <vector>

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
// A copy of a running backtrack (its picked track points, leg and
// direction), so that it can be put back after something else was followed
// for a while.
struct BacktrackSnapshot {
  uint8_t running = 0;
  uint8_t arrived = 0;
  uint8_t reverse = 0;
  int16_t leg = 0;
  int16_t trackHead = 0;
  int16_t trackCount = 0;
  int16_t selectedCount = 0;
  std::vector<uint8_t> selected;
};
BacktrackSnapshot SaveBacktrack();
// Runs a saved backtrack again from its saved leg (track logging off as
// while it ran); false with nothing changed when it was not running. The
// caller has ended whatever was followed meanwhile.
bool RestoreBacktrack(const BacktrackSnapshot& saved);

// The overlay refresh word (1 whenever the backtrack leg changed); the map
// consumes it.
int16_t TakeBacktrackOverlayRefresh();

}  // namespace ostrel
