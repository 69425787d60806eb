// Sector (arc band) drawing for the compass and heading-rose pages: a
// circular band of one-pixel rings between two angles, set pixel by pixel
// into the display.
//
// Angles are degrees, counter-clockwise as seen on the screen from the
// positive x axis (0 right, 90 up, 180 left, 270 down). The innermost ring
// has the given radius (1 when radius - (thickness rounded down to even) / 2
// is below 1); the band is `thickness` rings wide. Each ring is traced with
// the midpoint circle method and cut at the start and end angles by the
// pixel offsets of the innermost ring, so outer rings are cut at slightly
// different angles. Pixels are clipped to the widget's visible rectangle and
// the display's clip; no drawing bracket is opened and nothing is
// invalidated: the caller draws inside its own bracket. A start or end angle
// that is not a finite number draws nothing.
#pragma once
#include <cstdint>

#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel {

// The colour's low byte is the palette index.
void DrawArc(gui::GuiDisplay& display, const gui::GuiWidget* widget, int centreX, int centreY, int radius,
             float startAngle, float endAngle, uint32_t colour, int thickness);

}  // namespace ostrel
