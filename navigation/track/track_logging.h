// Track logging: whether a fix becomes a track point (by the TrackMode
// setting: automatic turn-point selection or a fixed spacing), appending it
// to the ring with the running track length, and emptying the log. The fix
// pipeline calls LogFix and Append on the receiver thread under
// GlobalDataLock; the shutdown sequence logs a last point.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"

namespace ostrel::track_log {

// Non-zero when the fix becomes a track point; length then receives the new
// track length. In automatic mode the fix's position may be replaced by the
// turning point to store. counter: points appended since start-up; force
// treats the mode as 1.
int LogFix(PositionFix& fix, float& length, int counter, int force);
// Writes the fix into the slot after the head (1999 wraps to 0), the count
// grows up to 2000, the length is stored and the checksum kept in step
// without a recount.
void Append(const PositionFix& fix, float length);
// The stored track length once a point `step` metres from the newest is
// appended: a full ring also drops its oldest segment.
float LengthAfterAppending(float step);
// Empties the ring (the points stay in their slots; the length restarts at
// the next point). ClearAndRedraw also asks the map for a full redraw.
void Clear();
void ClearAndRedraw();

}  // namespace ostrel::track_log

namespace ostrel {

// The TrackMode that logs no track.
constexpr int32_t kTrackModeOff = 0;

// Point spacing in metres of TrackMode `mode` with DistanceUnits `units`:
// 30 for mode 1, 10 for mode 2, a share of the long unit for modes 3..9, 0
// for other modes.
float TrackPointThreshold(int32_t mode, int32_t units);

}  // namespace ostrel
