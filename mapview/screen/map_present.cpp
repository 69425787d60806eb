/*
 * Copies the map canvas's present surface to the window, whole or cut to a clip, and puts the
 * cursor image back on top afterwards. A map screen enters through PresentMapScreen, whose drawing
 * scope supplies the clip for PresentMapCanvas. The canvas holds the state shared by these steps:
 * the present surface, the pending mark and the last cursor rectangle.
 */
#include "mapview/screen/map_present.h"

#include <algorithm>

#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "platform/gui/core/gui_draw_scope.h"

namespace ostrel {
namespace {

constexpr int kPresentWidth = 240;
constexpr int kPresentHeightWithDataStrip = 260;

// Bounds are inclusive, so rectangles that don't meet give left > right or top > bottom.
SurfaceRect Cut(const SurfaceRect &a, const SurfaceRect &b) {
  return SurfaceRect{std::max(a.left, b.left), std::min(a.right, b.right),
                     std::max(a.top, b.top), std::min(a.bottom, b.bottom)};
}

} // namespace

bool PresentMapCanvas(uint8_t surface, const SurfaceRect &clip) {
  MapCanvas &canvas = GetMapCanvas();
  // A number outside the surface table keeps the surface chosen earlier.
  if (surface < kSurfaceCount)
    canvas.SetPresentSurface(surface);
  const SurfaceRect &s = SurfaceEntry(canvas.PresentSurface());
  const int height = ReadSetting(setting::MapDataStripShown) == 1
                         ? kPresentHeightWithDataStrip
                         : s.bottom - s.top + 1;
  const SurfaceRect whole{0, kPresentWidth - 1, 0, height - 1};
  const SurfaceRect shown = Cut(whole, clip);
  // Returning here leaves the pending mark set, so a later call with a full clip still copies
  // everything.
  if (shown != whole)
    return PresentMapCanvasRect(canvas.PresentSurface(), shown);
  bool result = true;
  if (canvas.IsPresentPending())
    result = PresentMapCanvasRect(canvas.PresentSurface(), whole);
  if (canvas.PresentSurface() == kSurfaceScreen)
    PresentCursorLayer();
  // Cleared after the cursor step, because PresentCursorLayer reads the mark to tell that the
  // window under the old cursor has just been renewed.
  canvas.SetPresentPending(false);
  return result;
}

bool PresentCursorLayer() {
  MapCanvas &canvas = GetMapCanvas();
  if (!IsMapCursorMode() || canvas.DeviceContext() == nullptr)
    return false;
  bool result = true;
  if (!canvas.IsPresentPending())
    result = PresentMapCanvasRect(kSurfaceScreen, canvas.LastCursorRect());
  DrawingLayer image;
  if (GetDrawingLayer(image, MapCursorImageLayerId())) {
    // Stored before the copy, so the next call restores the window where this image was drawn.
    canvas.LastCursorRect() =
        SurfaceRect{image.left, image.right, image.top, image.bottom};
    // The copy stands left of && so that it runs even when the restore above failed.
    result =
        PresentMapCanvasRect(kSurfaceCursorScreen, canvas.LastCursorRect()) &&
        result;
  }
  return result;
}

bool PresentMapScreen(const gui::GuiWidget *screen, uint8_t surface) {
  gui::GuiDrawScope scope(screen);
  if (!scope)
    return false;
  const gui::GuiRect &c = scope.Clip();
  return PresentMapCanvas(surface, SurfaceRect{c.left, c.right, c.top, c.bottom});
}

} // namespace ostrel
