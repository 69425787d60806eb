// The map redraw sequence as the map screen reaches it. Not built yet:
// RenderMapImage draws nothing; it only brings the map screen's latitude
// limit rows up to date with the view, as every render must.
#pragma once
#include <cstdint>

namespace ostrel {

void RenderMapImage(uint32_t flags);

}  // namespace ostrel
