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

}  // namespace ostrel
