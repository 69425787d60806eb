/*
 * Steps the current map set's scale about the view centre and returns ApplyZoomLevel's result; bit
 * 0x20 wins if both zoom bits are set.
 */
#include "mapview/screen/map_zoom_step.h"

#include "mapview/screen/map_scrolling.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"

namespace ostrel {

int16_t StepZoom(uint32_t request) {
  MapSet* set = CurrentMapSet();
  if (set == nullptr) return 0;
  if ((request & 0x20) != 0)
    set->ZoomIn(GetViewCentreGeo());
  else
    set->ZoomOut(GetViewCentreGeo());
  return ApplyZoomLevel();
}

}  // namespace ostrel
