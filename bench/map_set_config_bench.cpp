// Loads the configuration of a set of three maps of 100 layers each (300
// layers, with GROUPS, colour lists, COPYRIGHT, BND_BOX and REGION) as the
// map set's open does, from LoadMapSetConfig through LoadGroups and
// LoadMapInfo, in the text form and in the scrambled binary form. Reports
// map sets per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frame/base/engine_alloc.h"
#include "frame/settings/settings_store.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "platform/storage/device_root.h"
// The fixture writers of the tests, built into this program.
#include "desktop/mapwrite/map_set_writer.h"
#include "tests/support/container_mount.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel;

constexpr int kMaps = 3;
constexpr int kLayersPerMap = 100;

bool Mount(bool binary) {
  static testing::TestRoot root;
  static bool prepared = false;
  if (!prepared) {
    storage::SetDeviceRoot(root.Path());
    ResetSettingsToFactory();
    prepared = true;
  }
  return testing::MountContainerBytes(root, binary ? "binary.vkx" : "text.vkx",
                                     mapwrite::LargeMapSet(kMaps, kLayersPerMap).Bytes(binary));
}

void LoadSet(benchmark::State& state, bool binary) {
  if (!Mount(binary)) {
    state.SkipWithError("fixture container could not be opened");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<MapSetConfig> config = LoadMapSetConfig("lay_info.ini");
    const uint16_t n = config->TotalLayerCount;
    std::vector<LayerRecord> layers(n);
    std::memset(layers.data(), 0, sizeof(LayerRecord) * n);
    std::vector<uint8_t> enabled(n);
    std::vector<uint16_t> order(n);
    std::vector<int32_t> cache(n);
    std::vector<NameTable> tables(n);
    std::vector<MapGroup> groups(config->MapCount());
    uint16_t tableCount = 0;
    bool loaded = config->LoadLayers({layers.data(), enabled.data(), order.data(), cache.data(), n}) &&
                  config->LoadSearchLayers(layers.data(), order.data()) &&
                  config->LoadGroups(layers.data(), tables, tableCount) && config->LoadMapInfo(groups);
    for (LayerRecord& r : layers) {
      EngineFree(r.Name);
      SubfileStream::Destroy(r.DataFile);
      SubfileStream::Destroy(r.IndexFile);
    }
    if (!loaded || n != kMaps * kLayersPerMap) {
      state.SkipWithError("the fixture set did not load");
      return;
    }
    benchmark::DoNotOptimize(tableCount);
  }
  state.counters["sets/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MapSetConfigText(benchmark::State& state) { LoadSet(state, false); }
void BM_MapSetConfigBinary(benchmark::State& state) { LoadSet(state, true); }

BENCHMARK(BM_MapSetConfigText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapSetConfigBinary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
