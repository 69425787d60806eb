#include "mapview/view/map_set.h"

#include "mapdb/config/name_table.h"
#include "mapdb/config/state_list.h"
#include "mapview/view/map_transform.h"

namespace ostrel {
namespace {
MapSet* gCurrentMapSet = nullptr;
}  // namespace

MapSet::MapSet() = default;

MapSet::~MapSet() {
  if (gCurrentMapSet == this) gCurrentMapSet = nullptr;
  delete Transform;
}

MapSet* CurrentMapSet() { return gCurrentMapSet; }

void SetCurrentMapSet(MapSet* set) { gCurrentMapSet = set; }

}  // namespace ostrel
