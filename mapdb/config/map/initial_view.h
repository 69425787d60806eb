// The map set's initial view: the map rectangle (minimum x, maximum x,
// minimum y, maximum y in map units) that the first view is placed on,
// as the base map's configuration gives it. One instance for the program.
#pragma once

namespace ostrel {

struct InitialView {
  float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

InitialView& InitialViewRect();
void ResetInitialView();

}  // namespace ostrel
