// The open map set. So far it holds only its transform: the layers, map
// groups, scale list and elevation layer come with the map set itself, and
// until then the questions about them answer 0. One map set is current for
// the whole program.
#pragma once
#include <cstdint>

namespace ostrel {

struct MapTransform;

class MapSet {
 public:
  MapSet() = default;
  virtual ~MapSet();
  MapSet(const MapSet&) = delete;
  MapSet& operator=(const MapSet&) = delete;

  // 1 when the map set has an elevation layer (none is built yet).
  int16_t HasTopoLayer() const { return 0; }

  MapTransform* Transform = nullptr;  // owned
};

// The current map set, or null before one is made current; the program's
// start-up makes one current before any map screen exists.
MapSet* CurrentMapSet();
void SetCurrentMapSet(MapSet* set);

}  // namespace ostrel
