// What the raster benchmarks share: the map canvas on a display, the drawing
// state and a map set with its transform, made once for the process, into
// which the raster map layer draws (the test support's).
#pragma once
#include "tests/support/map_layer_canvas.h"

namespace ostrel::bench {

// The current map set's transform.
inline MapTransform& PrepareMapView() { return testing::PrepareMapLayerCanvas(); }

}  // namespace ostrel::bench
