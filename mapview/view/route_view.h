// The view that shows a whole route: the centre of the box around its
// points and the zoom level whose scale fits the box on the screen.
#pragma once
#include <cstdint>

namespace ostrel {

// Route r (0..19): writes the centre (radians, WGS 84) and returns the zoom
// level + 1, or 0 when the box is beyond the largest map scale. A route
// outside 0..19 or not in use writes nothing and gives 0.
int16_t ComputeRouteViewCenter(int16_t route, double& centreLat, double& centreLon);

}  // namespace ostrel
