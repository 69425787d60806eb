// The map set: opening a set of three maps with 99 layers each (their
// layer files, groups, name tables and the rest of the configuration read
// from two containers, which hold 299 subfiles at most each), and applying
// a zoom level to its 297 layers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapview/view/map_set.h"
#include "platform/storage/device_root.h"
#include "tests/support/container_mount.h"
#include "tests/support/test_root.h"
#include "tests/support/view_map_set.h"

namespace {

using namespace ostrel;

constexpr int kMaps = 3, kLayersPerMap = 99;

bool Mount() {
  static bool ready = [] {
    static testing::TestRoot root;
    storage::SetDeviceRoot(root.Path());
    ResetSettingsToFactory();
    const std::vector<std::string> containers = testing::LargeViewMapSet(kMaps, kLayersPerMap).Containers(false, 299);
    if (containers.size() > 2) return false;
    for (size_t c = 0; c < containers.size(); ++c) {
      if (!testing::MountContainerBytes(root, "map" + std::to_string(c) + ".vkx", containers[c], int(c))) return false;
    }
    return true;
  }();
  return ready;
}

void BM_MapSetOpen(benchmark::State& state) {
  if (!Mount()) {
    state.SkipWithError("the containers did not open");
    return;
  }
  for (auto _ : state) {
    MapSet set;
    benchmark::DoNotOptimize(set.Open("lay_info.ini"));
    if (set.OpenStatus == 0 || set.LayerCount != kMaps * kLayersPerMap) state.SkipWithError("the set did not open");
  }
}
BENCHMARK(BM_MapSetOpen)->Unit(benchmark::kMillisecond);

void BM_ApplyZoomLevel(benchmark::State& state) {
  if (!Mount()) {
    state.SkipWithError("the containers did not open");
    return;
  }
  MapSet set;
  SetCurrentMapSet(&set);
  if (set.Open("lay_info.ini") == 0) {
    state.SkipWithError("the set did not open");
    return;
  }
  uint8_t level = 1;
  for (auto _ : state) {
    set.ZoomToIndex(level);
    benchmark::DoNotOptimize(ApplyZoomLevel());
    level = uint8_t(level % 17 + 1);
  }
  SetCurrentMapSet(nullptr);
}
BENCHMARK(BM_ApplyZoomLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
