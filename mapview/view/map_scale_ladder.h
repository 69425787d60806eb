// The scale ladder of the loaded map set, and the zoom level a scale falls
// on. Until a map set exists, the built-in ladder serves.
#pragma once
#include <cstdint>

#include "mapdb/config/scale_list.h"

namespace ostrel {

// The ladder of the map set constructed last, or the built-in one (GUI
// thread).
ScaleList& MapSetScaleList();

// The ladder index nearest to the scale (the lower one on a tie, never 0),
// or 65535 when the scale lies more than half a step beyond the largest
// entry. Nothing else changes.
uint16_t FindZoomLevelForScale(double scale);

}  // namespace ostrel
