#include "mapview/view/map_scale_ladder.h"

#include "mapview/view/map_set.h"

namespace ostrel {

ScaleList& MapSetScaleList() {
  MapSet* set = LastConstructedMapSet();
  if (set != nullptr) return set->Scales;
  static ScaleList ladder;
  return ladder;
}

uint16_t FindZoomLevelForScale(double scale) {
  const int32_t index = MapSetScaleList().FindIndex(scale);
  return index < 0 ? uint16_t{65535} : uint16_t(index);
}

}  // namespace ostrel
