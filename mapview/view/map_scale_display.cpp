/*
 * Blanks the scale panel through the surface its drawing layer takes its pixels from; the other
 * entry points do nothing.
 */
#include "mapview/view/map_scale_display.h"

#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_window.h"

namespace ostrel {

void ResetScaleDisplay() {}

void DrawScaleDisplay() {}

void DrawScaleBar(uint8_t, int32_t, int32_t) {}

void ClearScaleArea() {
  DrawingLayer panel;
  // Without the layer, the current surface is left untouched.
  if (!GetDrawingLayer(panel, GetMapScreenLayers().scalePanel)) return;
  // Layer edges are inclusive, hence + 1: left 0 and right 9 make 10 pixels.
  const uint8_t saved = SetCurrentSurface(panel.sourceSurface);
  // FillSurfaceRect fills right - left by bottom - top pixels.
  FillSurfaceRect({panel.sourceX, panel.sourceX + (panel.right - panel.left) + 1, panel.sourceY,
                   panel.sourceY + (panel.bottom - panel.top) + 1});
  SetCurrentSurface(saved);
}

}  // namespace ostrel
