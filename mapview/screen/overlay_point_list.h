// The one drawn path: OverlayPointList holds its points (longitude and
// latitude in degrees, at most 31) and their count; the map's point-list
// overlay draws them and the elevation profile takes them as its drawn-path
// source. The path-drawing screen opens the buffers (zeroed) when it opens
// and closes them when it is left; PathElevations are filled only when the
// path is saved as a route. GUI thread.
#pragma once
#include <cstdint>

namespace ostrel {

inline constexpr int kPathPointLimit = 31;

struct OverlayPointList {
  const double (*points)[2] = nullptr;  // longitude, latitude
  int16_t count = 0;
};

OverlayPointList& GetOverlayPointList();

// The path's buffers: zeroed and in use by the list (count 0), or out of
// use (no points).
void OpenPathBuffers();
void ClosePathBuffers();
bool PathBuffersOpen();
// The open buffers' points and elevations (31 entries each).
double (*PathPoints())[2];
int16_t* PathElevations();
inline int16_t& PathPointCount() { return GetOverlayPointList().count; }

// Marking a point (degrees): ignored when the buffers are closed or it lies
// within 1 m of the last point; else stored while fewer than 31 are, and
// otherwise left out (the path is full).
enum PathPointResult : int { kPathPointIgnored = 0, kPathPointStored = 1, kPathFull = 2 };
PathPointResult AddPathPoint(double longitude, double latitude);

}  // namespace ostrel
