// The map canvas for programs that drive one map layer by hand (the raster
// benchmarks, the raster map fuzz target): the canvas on a kit display, the
// drawing state and colour map, and a current map set with a transform,
// made once for the process. Header only, so that the support library
// itself links no program library.
#pragma once
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "platform/gui/core/display.h"

namespace ostrel::testing {

// The current map set's transform.
inline MapTransform& PrepareMapLayerCanvas() {
  static MapTransform* transform = [] {
    static gui::GuiDisplay display;
    GetMapCanvas().Create(&display);
    InitDrawingState();
    BuildColorMap();
    static MapSet set;
    set.Transform = new MapTransform();
    SetCurrentMapSet(&set);
    return set.Transform;
  }();
  return *transform;
}

}  // namespace ostrel::testing
