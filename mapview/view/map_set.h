// The open map set. So far it holds its transform, its search settings, its
// elevation layer and its scale list: the layers, map groups and the opening
// from the map set's configuration come with the map set itself, and until
// then the questions about them answer 0. One map set is current for the
// whole program.
#pragma once
#include <cstdint>
#include <memory>

#include "mapdb/config/scale_list.h"

namespace ostrel {

struct MapTransform;
struct SearchGroupList;
struct StateList;
class TopoLayer;

class MapSet {
 public:
  MapSet();
  virtual ~MapSet();
  MapSet(const MapSet&) = delete;
  MapSet& operator=(const MapSet&) = delete;

  // 1 when the map set has an elevation layer.
  int16_t HasTopoLayer() const { return ElevationLayer != nullptr ? 1 : 0; }

  MapTransform* Transform = nullptr;  // owned
  TopoLayer* ElevationLayer = nullptr;  // owned; null when the maps have no elevation data
  ScaleList Scales;
  // The base map's search groups, the search group of its cities and the
  // state abbreviations of its addresses.
  std::unique_ptr<SearchGroupList> SearchGroups;
  int16_t CityGroup = 4;
  std::unique_ptr<StateList> States;
};

// The current map set, or null before one is made current; the program's
// start-up makes one current before any map screen exists.
MapSet* CurrentMapSet();
void SetCurrentMapSet(MapSet* set);

// The current map set's zoom level (its scale list's current index); 0
// without a map set.
int16_t GetZoomLevel();

// The renderer's aborted flag, and the input poll of long drawing steps
// (until the renderer exists, the flag alone).
int16_t& MapRenderAborted();
int16_t IsMapRenderAborted();

}  // namespace ostrel
