#include "mapview/view/map_scale_ladder.h"

namespace ostrel {

ScaleList& MapSetScaleList() {
  static ScaleList ladder;
  return ladder;
}

uint16_t FindZoomLevelForScale(double scale) {
  const int32_t index = MapSetScaleList().FindIndex(scale);
  return index < 0 ? uint16_t{65535} : uint16_t(index);
}

}  // namespace ostrel
