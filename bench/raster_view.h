// What the raster benchmarks share: the map canvas on a display, the drawing
// state and a map set with its transform, made once for the process, into
// which the raster map layer draws.
#pragma once
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "platform/gui/display.h"

namespace ostrel::bench {

// The current map set's transform.
inline MapTransform& PrepareMapView() {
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

}  // namespace ostrel::bench
