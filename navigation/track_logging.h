// Track logging of the shutdown's last point and the simulator's end. So far
// every offered fix becomes a track point (the automatic point selection and
// the distance maths come with the navigation engine): LogFix says yes and
// leaves the length as it is; Append writes the next slot of the ring.
#pragma once
#include <cstdint>

#include "navigation/position_fix.h"

namespace ostrel::track_log {

// Non-zero when the fix becomes a track point; length receives the track
// length with it.
int LogFix(PositionFix& fix, float& length, int counter, int force);
// Writes the fix into the slot after the head (1999 wraps to 0), the count
// grows up to 2000, the length is stored and the checksum renewed.
void Append(const PositionFix& fix, float length);
// Empties the ring (the points stay in their slots) and asks the map for a
// full redraw.
void ClearAndRedraw();

}  // namespace ostrel::track_log
