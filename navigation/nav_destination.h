// The waypoint the guidance leads to: the Goto destination, the end of the
// current backtrack leg or the end of the active route leg; -1 when there
// is no target. The guidance targets define it; until they are linked in,
// this default answers -1 (no target).
#pragma once

namespace ostrel {

int GetDestinationWaypoint();

}  // namespace ostrel
