// The scale display of the map screen's info panel. Only the clearing of
// the panel is built: the scale text, the bar and the maximum elevation are
// not drawn yet.
#pragma once
#include <cstdint>

namespace ostrel {

// Clears the scale text and computes it again.
void ResetScaleDisplay();
// The scale bar and, on a wide panel, the maximum elevation.
void DrawScaleDisplay();
// The scale bar at (x, y) of a surface.
void DrawScaleBar(uint8_t surface, int32_t x, int32_t y);
// Fills the info-panel layer's source rectangle with the background colour.
void ClearScaleArea();

}  // namespace ostrel
