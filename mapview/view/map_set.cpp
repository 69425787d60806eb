#include "mapview/view/map_set.h"

#include "mapdb/config/name_table.h"
#include "mapdb/config/state_list.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_transform.h"

namespace ostrel {
namespace {
MapSet* gCurrentMapSet = nullptr;
int16_t gRenderAborted = 0;
}  // namespace

MapSet::MapSet() = default;

MapSet::~MapSet() {
  if (gCurrentMapSet == this) gCurrentMapSet = nullptr;
  delete ElevationLayer;  // detaches itself from the transform first
  delete Transform;
}

MapSet* CurrentMapSet() { return gCurrentMapSet; }

void SetCurrentMapSet(MapSet* set) { gCurrentMapSet = set; }

int16_t GetZoomLevel() {
  const MapSet* set = CurrentMapSet();
  return set != nullptr ? int16_t(set->Scales.CurrentIndex) : 0;
}

int16_t& MapRenderAborted() { return gRenderAborted; }

int16_t IsMapRenderAborted() { return gRenderAborted; }

}  // namespace ostrel
