// The view that shows a whole route: the centre of the box around its
// points and the closest zoom level whose view holds the box, with its end
// points' symbols, on the route view's map (240 x 260 pixels); and the
// zoom level that shows a running Goto's line whole on that map.
#pragma once
#include <cstdint>

namespace ostrel {

// Route r (0..19): writes the centre (radians, WGS 84) and returns the zoom
// level + 1, or 0 when even the largest map scale cannot hold the box. A route
// outside 0..19 or not in use writes nothing and gives 0.
int16_t ComputeRouteViewCenter(int16_t route, double& centreLat, double& centreLon);

// The running Goto on the map page, which keeps the present position at its
// centre in any orientation: the closest zoom level + 1 whose view holds a
// circle around the Goto's start through its destination, so that the line
// to it shows whole and not as a dot. 0 without a Goto, when the two are one
// place or when even the largest map scale cannot hold the circle.
int16_t ComputeGotoViewLevel();

}  // namespace ostrel
