// The map update cycle (RunMapUpdate) over the render fixture's map set on a
// device root, the way the map page runs it: a position update that only
// shifts the map image under the marker, one zoom step (a render of the new
// level), and the time from the map engine's start-up to the first map
// presented in the window (start-up calls, first view, present).
#include <benchmark/benchmark.h>

#include <string>

#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/containers/container_files.h"
#include "mapview/canvas/map_canvas.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "mapview/screen/map_startup.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_zoom.h"
#include "mapview/screen/map_present.h"
#include "navigation/track/fix_pipeline.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "tests/support/render_map_set.h"
#include "tests/support/test_fix.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel;

constexpr double kLongitude = 10.8, kLatitude = 46.0;

gui::GuiDisplay& Display() {
  static gui::GuiDisplay display;
  return display;
}

// The device root with the fixture's base map, made once.
void PrepareRoot() {
  static testing::TestRoot root;
  static bool made = false;
  if (made) return;
  mapwrite::MapSetWriter set = testing::RenderMapSet();
  set.Plain("bbmp4bit.ics", mapwrite::IconSetWriter().Bytes());
  root.WriteFile("DaVadero/basemap.vkx", set.Bytes(false));
  storage::SetDeviceRoot(root.Path());
  GetMapCanvas().Create(&Display());
  made = true;
}

// Start-up as the program runs it, up to the first map presented.
bool StartToFirstMap() {
  ResetSettingsToFactory();
  ClearMapRefresh(0xFFFFFFFF);
  InitMapEngine();
  PrepareMapFiles();
  if (!LoadStartupMap()) return false;
  SetInitialMapZoom();
  RunMapUpdate();
  MarkMapCanvasPending();
  PresentMapCanvas(kSurfaceScreen);
  return IsMapViewShown();
}

void StartedMap(benchmark::State& state) {
  PrepareRoot();
  ResetFixPipeline();
  StatusFlags().store(kStatusReceiverPosition);
  testing::StorePositionFix(kLongitude, kLatitude);
  if (!StartToFirstMap()) state.SkipWithError("the map did not start");
}

void BM_StartToFirstMap(benchmark::State& state) {
  PrepareRoot();
  ResetFixPipeline();
  testing::StorePositionFix(kLongitude, kLatitude);
  for (auto _ : state) {
    if (!StartToFirstMap()) state.SkipWithError("the map did not start");
  }
  DestroyMapSet();
  CloseIconSets();
  CloseMapContainers();
}
BENCHMARK(BM_StartToFirstMap)->Unit(benchmark::kMillisecond);

// A fix two pixels further east and back: the map image layer scrolls under
// the marker, nothing is rendered.
void BM_PositionShift(benchmark::State& state) {
  StartedMap(state);
  const double step = 2.0 / 3156.0;  // about two pixels at the start-up level
  int k = 0;
  for (auto _ : state) {
    testing::StorePositionFix(kLongitude + ((k++ & 1) != 0 ? step : 0.0), kLatitude);
    RequestMapRefresh(kMapRefreshOverlays);
    RunMapUpdate();
  }
}
BENCHMARK(BM_PositionShift)->Unit(benchmark::kMicrosecond);

// One zoom key: in and out in turn, each a render of the new level.
void BM_ZoomStep(benchmark::State& state) {
  StartedMap(state);
  int k = 0;
  for (auto _ : state) {
    SetMapRefresh((k++ & 1) != 0 ? kMapRefreshZoomOut : kMapRefreshZoomIn);
    RunMapUpdate();
  }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
