// The map window: the part of the 384 x 384 map image that the map screen
// shows, 240 pixels wide and 260 high with the data strip (296 without).
// Until the map screen's drawing layers and scrolling exist, the window is
// the one they start with, centred in the image: source origin (72, 62)
// with the data strip, (72, 44) without.
#pragma once

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

inline constexpr int32_t kMapWindowWidth = 240;
inline constexpr int32_t kMapWindowHeightWithStrip = 260;
inline constexpr int32_t kMapWindowHeightFull = 296;

// The visible window in map image pixels (inclusive: left, right, top,
// bottom).
void GetMapWindowRect(SurfaceRect& rect);

}  // namespace ostrel
