// The four slots that every projection operation reads and writes: the
// forward direction reads lat and lon and writes x and y, the inverse the
// other way round. Angles radians, x (easting) and y (northing) metres, with
// no false easting or northing.
#pragma once

namespace ostrel {

struct ProjectedPoint {
  double lat;
  double lon;
  double x;
  double y;
};

// Every projection takes its direction as its first argument, a bool
// `forward` (true: lat, lon -> x, y; false: the inverse), and runs one of
// its two directions here: `toGrid(args...)` forward, else
// `toGeodetic(args...)`.
template <class ToGrid, class ToGeodetic, class... Args>
void ProjectInDirection(bool forward, ToGrid&& toGrid, ToGeodetic&& toGeodetic, Args&&... args) {
  if (forward)
    toGrid(args...);
  else
    toGeodetic(args...);
}

}  // namespace ostrel
