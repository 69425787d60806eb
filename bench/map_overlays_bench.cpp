// The map overlays and the identification under the cursor: one overlay
// pass that locates and draws 1000 waypoints in view (symbol and label
// each), the hit test over them, and FindObjectNamesAt on the demonstration
// town opened as start-up opens it (a new point each time, so the search
// runs in full).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/demo_town_root.h"
#include "bench/map_screen_canvas.h"
#include "desktop/mapimage/map_image.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_set.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/support/maths_constants.h"

namespace {

using namespace ostrel;

using ostrel::testing::kDeg;
constexpr double kScale = 1024.0;  // pixels per degree

// A canvas and a north-up view with 1000 waypoints spread over the image.
void SetUpOverlayWorld(MapSet& set) {
  bench::SetUpMapScreenCanvas(set, kScale);
  WaypointStore::Validate(2);
  for (int i = 0; i < kUserWaypointSlots; ++i) {
    WaypointRecord r{};
    char name[9];
    std::snprintf(name, sizeof name, "W%07d", i);
    std::memcpy(r.name, name, 8);
    r.icon = uint8_t(i % 42);
    r.status = 1;
    r.longitude = (8.0 + (20 + (i % 40) * 9 - 191) / kScale) * kDeg;
    r.latitude = (47.0 - (20 + (i / 40) * 14 - 191) / kScale) * kDeg;
    WaypointStore::Put(r, i);
    WaypointNameIndex::Insert(name, int16_t(i));
  }
  ResetWaypointOverlay();
}

// One overlay world for the process (never destroyed: the canvas and the
// set outlive every benchmark).
MapSet& OverlayWorld() {
  static MapSet* set = [] {
    auto* made = new MapSet;
    SetUpOverlayWorld(*made);
    return made;
  }();
  SetCurrentMapSet(set);
  return *set;
}

void BM_DrawWaypointOverlay1000(benchmark::State& state) {
  OverlayWorld();
  for (auto _ : state) {
    InvalidateWaypointOverlay();
    benchmark::DoNotOptimize(DrawWaypointOverlay(1));
  }
  state.counters["waypoints"] = kUserWaypointSlots;
}
BENCHMARK(BM_DrawWaypointOverlay1000)->Unit(benchmark::kMillisecond);

void BM_HitTestWaypoints1000(benchmark::State& state) {
  OverlayWorld();
  DrawWaypointOverlay(0);
  uint16_t id = 0;
  char name[9];
  int k = 0;
  for (auto _ : state) {
    ResetMapSelections();
    HitTestWaypoints(20 + (k % 40) * 9, 20 + (k / 40 % 25) * 14, id, name);
    benchmark::DoNotOptimize(id);
    ++k;
  }
}
BENCHMARK(BM_HitTestWaypoints1000)->Unit(benchmark::kMicrosecond);

MapSet* OpenTown() {
  static MapSet* set = []() -> MapSet* {
    bench::DemoTownRoot installed;
    GetMapCanvas().Destroy();
    GetMapCanvas().Create(&bench::MapCanvasDisplay());
    if (!bench::LoadStartupMaps()) return nullptr;
    auto* town = new MapSet;
    if (!bench::OpenStartupSet(*town)) return nullptr;
    mapimage::DrawMapSetImage(*town);  // the coverage: the town's detail map is in view
    return town;
  }();
  return set;
}

// Two names sought at a new point of the town's centre each time.
void BM_FindObjectNamesAtTown(benchmark::State& state) {
  MapSet* town = OpenTown();
  SetCurrentMapSet(town);
  if (town == nullptr) {
    state.SkipWithError("the demonstration set did not open");
    return;
  }
  int k = 0, named = 0;
  for (auto _ : state) {
    uint8_t found = 1;
    const int n = FindObjectNamesAt(150 + k % 80, 150 + (k / 80) % 80, 2, 2, found);
    named += n > 0 ? 1 : 0;
    ++k;
  }
  state.counters["named"] = benchmark::Counter(double(named) / double(k > 0 ? k : 1));
}
BENCHMARK(BM_FindObjectNamesAtTown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
