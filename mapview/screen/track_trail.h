// The track trail: the track log drawn on the map image as a dashed line
// joining the logged positions, and a dashed tail in exclusive-or from the
// newest logged point to the position marker. A small cache (the ring
// indexes of the last three points drawn and the last point joined) lets
// the periodic update draw only the newest segments and move the tail; a
// full redraw walks the whole ring. Points logged four hours or more apart
// are not joined. GUI thread.
#pragma once
#include <cstdint>

#include "mapview/canvas/line_clipping.h"
#include "frame/time/gps_clock.h"
#include "navigation/track/track_log.h"

namespace ostrel {

inline constexpr uint16_t kNoTrailIndex = 0xFFFF;
inline constexpr uint16_t kTrailPattern = 0x3333;
inline constexpr double kTrailGapSeconds = 14400.0;  // points this far apart are not joined

struct TrackTrailState {
  uint16_t lastThree[3] = {kNoTrailIndex, kNoTrailIndex, kNoTrailIndex};  // oldest first
  uint16_t lastJoined = kNoTrailIndex;
  uint8_t tailDrawn = 0;
  int32_t tail[4] = {-1, -1, -1, -1};  // newest point x, y; position marker x, y
  SurfaceLine tailVisible;             // the tail as it was drawn (clipped)
};
const TrackTrailState& GetTrackTrailState();

// The full redraw after the map image was rendered (ShowTrackLines 1).
void RedrawTrackTrail();
// The incremental update after a position change: the tail erased, the
// cached and the new segments drawn, the tail drawn anew.
void UpdateTrackTrail();
// Empties the cache, forgets the tail and asks for a map refresh (0x800).
void ResetTrackTrail();
// 1 when no tail is drawn.
int IsTrackTailClear();
// Whether the position update may draw the navigation lines; always 1.
int IsTrackTrailAllowed();
// Makes the index the newest of the last three unless it already is.
void PushTrailIndex(uint16_t index);
// Joins two track points with the current line style, unless they were
// logged four hours or more apart (full GPS times compared) or fall on one
// screen point. 1 when a visible segment was drawn.
int DrawTrailSegment(const TrackPoint& a, const TrackPoint& b);
// Whether two points are close enough in time to be joined.
bool AreTrailPointsJoined(const TrackPoint& a, const TrackPoint& b);
bool IsValidTrackIndex(int16_t index);

}  // namespace ostrel
