/*
 * Answers a render request by refreshing the latitude limit rows; the flags are ignored.
 */
#include "mapview/view/map_redraw.h"

#include "mapview/screen/map_window.h"

namespace ostrel {

void RenderMapImage(uint32_t) { UpdateLatitudeLimitRows(); }

}  // namespace ostrel
