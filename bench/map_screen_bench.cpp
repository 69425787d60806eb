// The map screen's cheap paths on the real canvas: one cursor move (the key
// drained, the layers placed, the cursor composed into surface 0 and
// presented to the kit display) and a position update that only shifts the
// map image layer under the marker.
#include <benchmark/benchmark.h>

#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_keys.h"
#include "mapview/screen/map_marker.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/screen/map_present.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/core/display.h"
#include "tests/support/maths_constants.h"

namespace {

using namespace ostrel;

using ostrel::testing::kDeg;
constexpr double kScale = 1024.0;  // pixels per degree

// The map screen as the map display sets it up, over a north-up map.
MapSet& MakeMapScreen() {
  static gui::GuiDisplay display;
  static MapSet set;
  static bool made = false;
  if (!made) {
    ResetSettingsToFactory();
    GetMapCanvas().Create(&display);
    set.Transform = new MapTransform();
    SetCurrentMapSet(&set);
    made = true;
  }
  InitDrawingState();
  BuildColorMap();
  set.Transform->SetScaleAndCentre(191, 191, 8.0, -47.0, kScale, 0);
  ResetMapViewRecords();
  InitMapSpriteSurface();
  InitMapCursor();
  InitMapPositionState();
  CreateMapScreenLayers();
  RecentreMapImage();
  return set;
}

void Fix(double longitude, double latitude) {
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  PositionFix fix{};
  fix.latitude = latitude * kDeg;
  fix.longitude = longitude * kDeg;
  fix.week = week;
  fix.secondsOfWeek = seconds;
  fix.fixMode = 3;
  SetCurrentFix(fix, FixHeader{}, false);
}

// One arrow key: drained, the cursor layers placed and composed.
void BM_CursorKey(benchmark::State& state) {
  MakeMapScreen();
  SetMapCursorMode(true);
  ShowMapCursor();
  int direction = 1;
  for (auto _ : state) {
    if (GetMapCursorPoint().x >= 200) direction = -1;
    if (GetMapCursorPoint().x <= 40) direction = 1;
    PushMapKey(direction > 0 ? kMapKeyRight : kMapKeyLeft);
    HandleMapCursorKey(1);
    RecomposeCursorLayers();
  }
  HideMapCursor();
  SetMapCursorMode(false);
}
BENCHMARK(BM_CursorKey);

// The composition alone after a move, and the present of the cursor's old
// and new rectangles to the display.
void BM_RecomposeAndPresentCursor(benchmark::State& state) {
  MakeMapScreen();
  SetMapCursorMode(true);
  ShowMapCursor();
  int32_t x = 100;
  for (auto _ : state) {
    x = x == 100 ? 108 : 100;
    SetMapCursorPosition(x, 120);
    RefreshCursorLayers();
    RecomposeCursorLayers();
    benchmark::DoNotOptimize(PresentCursorLayer());
  }
  HideMapCursor();
  SetMapCursorMode(false);
}
BENCHMARK(BM_RecomposeAndPresentCursor);

// A position update that moves the fix by a few pixels: the map image layer
// shifts, nothing is rendered.
void BM_ShiftOnlyPositionUpdate(benchmark::State& state) {
  MakeMapScreen();
  StatusFlags().store(kStatusReceiverPosition);
  int step = 0;
  for (auto _ : state) {
    // Back and forth by 3 pixels so the window never leaves the image.
    step = (step + 1) % 20;
    const int dx = step < 10 ? step * 3 : (20 - step) * 3;
    Fix(8.0 + dx / kScale, 47.0);
    benchmark::DoNotOptimize(UpdateMapForPosition());
  }
  StatusFlags().store(0);
}
BENCHMARK(BM_ShiftOnlyPositionUpdate);

}  // namespace

BENCHMARK_MAIN();
