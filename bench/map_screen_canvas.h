// What the map-screen benchmarks share: the map canvas on one display for
// the process, made afresh with the drawing state, colour map and English
// fonts as start-up leaves them, and a map set made current with a north-up
// view on 8 E 47 N in the 384 x 384 map image and the map screen's layers.
#pragma once
#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/canvas_types.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "platform/gui/core/display.h"

namespace ostrel::bench {

// The display the map canvas draws on.
inline gui::GuiDisplay& MapCanvasDisplay() {
  static gui::GuiDisplay display;
  return display;
}

// Factory settings and the canvas made anew on the display, then the set
// given a new transform of `scale` pixels per degree centred on the image's
// middle pixel (191, 191) and made current.
inline void SetUpMapScreenCanvas(MapSet& set, double scale) {
  ResetSettingsToFactory();
  GetMapCanvas().Destroy();
  GetMapCanvas().Create(&MapCanvasDisplay());
  InitDrawingState();
  BuildColorMap();
  SelectLanguageFonts(0);
  SetMapLabelFonts();
  set.Transform = new MapTransform();
  SetCurrentMapSet(&set);
  MapImageRect() = SurfaceRect{0, kMapRectRightLimit, 0, kMapRectBottomLimit};
  set.Transform->SetScaleAndCentre(191, 191, 8.0, -47.0, scale, 0);
  ResetMapViewRecords();
  CreateMapScreenLayers();
}

}  // namespace ostrel::bench
