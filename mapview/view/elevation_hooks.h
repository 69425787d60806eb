// How the view reaches the map set's elevation layer (MapSet::ElevationLayer,
// mapview/topo), which stands above it: the layer is told after every change
// of the view (RefreshElevationView), asked whether its contours show
// (IsTopoLayerShown) and destroyed with the set (MapSet::Close). The layer
// sets these when one is made (TopoLayer's constructor,
// mapview/topo/topo_layer.cpp), with the renderer's contour hook
// (mapview/render/render_map_layers.h); until then there is no layer to
// reach, and a hook not set is not called. GUI thread only.
#pragma once
#include <cstdint>

#include "mapview/view/map_types.h"

namespace ostrel {

class TopoLayer;

struct ElevationLayerHooks {
  // After a change of the view: the layer selects its scale for the view
  // rectangle (image pixels).
  void (*viewChanged)(TopoLayer& layer, const ImageRect& view) = nullptr;
  // 1 when the contours were drawn over data and a scale is selected.
  int16_t (*shown)(const TopoLayer& layer) = nullptr;
  // Frees the layer and what it holds.
  void (*destroy)(TopoLayer* layer) = nullptr;
};

void SetElevationLayerHooks(const ElevationLayerHooks& hooks);
const ElevationLayerHooks& GetElevationLayerHooks();

}  // namespace ostrel
