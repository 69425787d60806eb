// The view that shows a whole route: the centre of the box around its
// points and the closest zoom level whose view holds the box, with its end
// points' symbols, on the route view's map (240 x 260 pixels).
#pragma once
#include <cstdint>

namespace ostrel {

// Route r (0..19): writes the centre (radians, WGS 84) and returns the zoom
// level + 1, or 0 when even the largest map scale cannot hold the box. A route
// outside 0..19 or not in use writes nothing and gives 0.
int16_t ComputeRouteViewCenter(int16_t route, double& centreLat, double& centreLon);

}  // namespace ostrel
