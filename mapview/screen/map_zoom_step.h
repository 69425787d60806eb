// The map screen's zoom step: one step of the map set's scale list about
// the position the screen's view is centred on (GetViewCentreGeo,
// mapview/screen/map_scrolling.h). GUI thread only.
#pragma once
#include <cstdint>

namespace ostrel {

// Bit 0x20 zooms in, anything else out; then ApplyZoomLevel. 0 without a
// current map set.
int16_t StepZoom(uint32_t request);

}  // namespace ostrel
