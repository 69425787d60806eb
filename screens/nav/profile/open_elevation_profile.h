// Where the object and route screens open the elevation profile of a
// source (kind 0 the highlighted road, 1 a route by index, 2 the drawn path
// by point count, 3 the track history). The elevation profile screen is not
// built yet: nothing opens and the answer is false.
#pragma once
#include <cstdint>

namespace ostrel {

bool OpenElevationProfile(int32_t kind, int16_t argument);

}  // namespace ostrel
