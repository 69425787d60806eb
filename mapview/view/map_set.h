// The open map set. So far it holds its transform and its search settings:
// the layers, map groups, scale list and elevation layer come with the map
// set itself, and until then the questions about them answer 0. One map set
// is current for the whole program.
#pragma once
#include <cstdint>
#include <memory>

namespace ostrel {

struct MapTransform;
struct SearchGroupList;
struct StateList;

class MapSet {
 public:
  MapSet();
  virtual ~MapSet();
  MapSet(const MapSet&) = delete;
  MapSet& operator=(const MapSet&) = delete;

  // 1 when the map set has an elevation layer (none is built yet).
  int16_t HasTopoLayer() const { return 0; }

  MapTransform* Transform = nullptr;  // owned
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

}  // namespace ostrel
