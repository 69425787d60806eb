/*
 * Holds the one shared point list, created empty on the first call.
 */
#include "screens/waypoints/path/overlay_point_list.h"

namespace ostrel {

OverlayPointList& GetOverlayPointList() {
  static OverlayPointList list;
  return list;
}

}  // namespace ostrel
