// OverlayPointList: the points of the path being drawn on the map (longitude
// and latitude in degrees), filled by the path-drawing screens and drawn by
// the map's point-list overlay. No path-drawing screen exists yet, so the
// list stays empty. GUI thread.
#pragma once
#include <cstdint>

namespace ostrel {

struct OverlayPointList {
  const double (*points)[2] = nullptr;  // longitude, latitude
  int16_t count = 0;
};

OverlayPointList& GetOverlayPointList();

}  // namespace ostrel
