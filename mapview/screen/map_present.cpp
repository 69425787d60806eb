#include "mapview/screen/map_present.h"

#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"

namespace ostrel {
namespace {

constexpr int kPresentWidth = 240;
constexpr int kPresentHeightWithDataStrip = 260;

} // namespace

bool PresentMapCanvas(uint8_t surface) {
  MapCanvas &canvas = GetMapCanvas();
  if (surface < kSurfaceCount)
    canvas.SetPresentSurface(surface);
  const SurfaceRect &s = SurfaceEntry(canvas.PresentSurface());
  const int height = ReadSetting(setting::MapDataStripShown) == 1
                         ? kPresentHeightWithDataStrip
                         : s.bottom - s.top + 1;
  bool result = true;
  if (canvas.IsPresentPending())
    result =
        PresentMapCanvasRect(canvas.PresentSurface(),
                             SurfaceRect{0, kPresentWidth - 1, 0, height - 1});
  if (canvas.PresentSurface() == kSurfaceScreen)
    PresentCursorLayer();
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
    canvas.LastCursorRect() =
        SurfaceRect{image.left, image.right, image.top, image.bottom};
    result =
        PresentMapCanvasRect(kSurfaceCursorScreen, canvas.LastCursorRect()) &&
        result;
  }
  return result;
}

} // namespace ostrel
