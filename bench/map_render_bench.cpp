// The map render: RenderMapLayers over a dense synthetic city (20,000
// street segments, 5,000 blocks, 2,000 points, the streets and points
// named) seen whole in the 384 x 384 map image, with labels off and on (the
// "labels" counter says how many were placed); the label pass
// (EndMapRender's part) is timed apart. The goal is a full map image in under 14 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/quick_run.h"
#include "desktop/mapimage/map_image.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/render/render_state.h"
#include "mapview/render/street_labeler.h"
#include "mapview/screen/map_startup.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"
#include "tests/support/container_mount.h"
#include "tests/support/render_map_set.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel;

// 400 streets of 50 segments, 5,000 blocks, 2,000 points.
constexpr int kStreets = 400, kSegments = 50, kAreas = 5000, kPoints = 2000;

MapSet* OpenCity() {
  static MapSet* set = []() -> MapSet* {
    static testing::TestRoot root;
    static gui::GuiDisplay display;
    storage::SetDeviceRoot(root.Path());
    ResetSettingsToFactory();
    const std::vector<std::string> containers =
        testing::DenseCityMapSet(kStreets, kSegments, kAreas, kPoints, true).Containers(false, 299);
    if (containers.size() != 1 || !testing::MountContainerBytes(root, "city.vkx", containers[0], 0)) return nullptr;
    GetMapCanvas().Create(&display);
    InitMapEngine();
    static MapSet city;
    SetCurrentMapSet(&city);
    if (city.Open("lay_info.ini") == 0) return nullptr;
    ApplyZoomLevel();
    return &city;
  }();
  return set;
}

void RenderCity(benchmark::State& state, int labels) {
  MapSet* set = OpenCity();
  if (set == nullptr) {
    state.SkipWithError("the city did not open");
    return;
  }
  SetLabelsEnabled(labels);
  int64_t objects = 0;
  for (auto _ : state) {
    mapimage::DrawMapSetImage(*set);
    objects = GetRenderState().objectsDrawn;
  }
  state.counters["objects"] = double(objects);
  const uint32_t placed = GetLabelManager().Count() + GetLabelManager().Lower().Count() + GetStreetLabeler().NamesUsed();
  state.counters["labels"] = double(placed);
  SetLabelsEnabled(0);
  if (labels != 0 && placed == 0) state.SkipWithError("labels on, but no label was placed");
}

void BM_RenderCityLabelsOff(benchmark::State& state) { RenderCity(state, 0); }
BENCHMARK(BM_RenderCityLabelsOff)->Unit(benchmark::kMillisecond);

void BM_RenderCityLabelsOn(benchmark::State& state) { RenderCity(state, 1); }
BENCHMARK(BM_RenderCityLabelsOn)->Unit(benchmark::kMillisecond);

// The label pass alone: the render's end (restoring the drawing state,
// placing and drawing the labels) over the labels one render with labels
// on collected.
void BM_LabelPass(benchmark::State& state) {
  MapSet* set = OpenCity();
  if (set == nullptr) {
    state.SkipWithError("the city did not open");
    return;
  }
  SetLabelsEnabled(1);
  for (auto _ : state) {
    state.PauseTiming();
    mapimage::DrawMapSetImage(*set);
    GetRenderState().placementRequested = 1;
    state.ResumeTiming();
    EndMapRender();
  }
  SetLabelsEnabled(0);
}
BENCHMARK(BM_LabelPass)->Unit(benchmark::kMicrosecond)->Iterations(ostrel::bench::Iterations(20));

}  // namespace

BENCHMARK_MAIN();
