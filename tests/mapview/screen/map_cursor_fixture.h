// The map screen's layers with the map cursor shown in cursor mode, at its
// start point in the middle of its limits, and what the cursor tests read:
// the cursor's point and the map image's layer.
#pragma once
#include <gtest/gtest.h>

#include "frame/device/map_refresh_flags.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"

namespace ostrel::testing {

struct MapCursorScene {
  static void Show() {
    ResetDrawingLayers();
    ResetMapViewRecords();
    ClearMapRefresh(0xFFFFFFFF);
    InitMapCursor();
    CreateMapScreenLayers();
    SetMapCursorMode(true);
    ShowMapCursor();
  }
  // Also the cursor back to its start values: one left at an edge makes the
  // next test's arrow keys pan the map.
  static void Clear() {
    ResetMapViewRecords();
    ClearMapRefresh(0xFFFFFFFF);
    HideMapCursor();
    ResetDrawingLayers();
    GetMapCursor() = MapCursor{};
  }
  static SurfacePoint Cursor() { return GetMapCursorPoint(); }
  static DrawingLayer MapImage() {
    DrawingLayer layer;
    EXPECT_EQ(GetDrawingLayer(layer, GetMapScreenLayers().mapImage), 1);
    return layer;
  }
};

}  // namespace ostrel::testing
