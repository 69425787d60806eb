// The nearest-object search over synthetic point layers of 10^4 to 10^6
// objects spread over a one-degree square (a dense city): the time to
// completion around a point inside it, the objects read per pass, the
// search of an empty area (a reference 108 degrees away, every one of the
// base map's 100 passes run) and the latency from a key, injected after
// a number of polls, to the search's return.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include "frame/base/engine_alloc.h"
#include "frame/settings/settings_store.h"
#include "mapdb/containers/data_file_stream.h"
#include "frame/window/main_window.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/view/map_set.h"
#include "platform/storage/device_root.h"
#include "screens/waypoints/search/search_nearest.h"
// The fixture writers of the tests, built into this program.
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/layer_writer.h"

namespace {

using namespace ostrel;

constexpr int32_t kSide = 1 << 16;  // one degree
constexpr uint32_t kAccountedNoLimit = 0xFFFFFFF0u;
constexpr int kCapacity = 20;

mapwrite::LayerFiles Points(int count) {
  mapwrite::LayerHeaderSpec h;
  h.typeCode = 11;
  h.layerId = 1;
  h.scaleX = h.scaleY = 1.0 / kSide;
  h.offsetX = 8.0f;
  h.offsetY = -47.0f;
  h.extent = {0, 0, kSide, kSide};
  h.depth = 8;
  mapwrite::LayerWriter w(h);
  std::mt19937 rng{uint32_t(count)};
  for (int i = 0; i < count; ++i) {
    const mapwrite::IntPoint at{int32_t(rng() % kSide), int32_t(rng() % kSide)};
    w.AddPoint(at, 1, 1, mapwrite::IdTail::Long(1, uint32_t(i + 1)));
  }
  return w.Build();
}

// One map set per object count: a base map with one search group of one
// layer.
struct City {
  // The layer's streams are the city's, not the collection's: they go after
  // it.
  ~City() {
    if (set) {
      DestroyMapCollection(set->Collection);
      set->Collection = nullptr;
    }
    for (SubfileStream* stream : streams) SubfileStream::Destroy(stream);
  }
  std::unique_ptr<MapSet> set;
  std::vector<SubfileStream*> streams;
};

MapSet* MountCity(int count) {
  static std::map<int, City> cities;
  City& city = cities[count];
  if (city.set) return city.set.get();
  char pattern[] = "/tmp/ostrel-nearest-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return nullptr;
  std::filesystem::path root(pattern);
  std::filesystem::create_directories(root / "DaVadero");
  const mapwrite::LayerFiles files = Points(count);
  std::ofstream(root / "DaVadero" / "basemap.vkx", std::ios::binary)
      << mapwrite::ContainerWriter().Add("pois.lay", files.lay).Add("pois.clt", files.clt).Bytes();
  storage::SetDeviceRoot(root);
  ResetSettingsToFactory();
  SetEngineBudgetLimit(kAccountedNoLimit);
  CloseMapContainers();
  if (!OpenMapContainers()) return nullptr;
  SubfileStream* lay = SubfileStream::Create("pois.lay");
  SubfileStream* clt = SubfileStream::Create("pois.clt");
  city.streams = {lay, clt};
  auto set = std::make_unique<MapSet>();
  set->Collection = CreateMapCollection(2);
  if (!set->Collection->AddLayer(lay, clt, "pois", 1)) return nullptr;
  set->Collection->SizeRecordBuffer();
  set->NameTables.reset(new NameTable[1]);
  set->NameTableCount = 1;
  set->NameTables[0].TableIndex = 0;
  set->NameTables[0].LayerIndexes = {0};
  set->Groups.reset(new MapGroup[1]);
  set->GroupCount = 1;
  set->Groups[0].FirstNameTable = set->Groups[0].LastNameTable = 0;
  set->AttributeDb = new AttributeDatabase(std::make_unique<AttributeTable[]>(1), 1);
  city.set = std::move(set);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);  // the open container keeps its data
  return city.set.get();
}

NearestSearchState StateAround(MapSet* set, double lon, double lat) {
  NearestSearchState s;
  s.set = set;
  s.referenceX = lon;
  s.referenceY = -lat;
  s.askContinue = [](const char*) { return true; };
  s.pollInterrupt = [] { return false; };
  return s;
}

void Report(benchmark::State& state, int64_t passes, int64_t objects, int64_t rows) {
  const double runs = double(std::max<int64_t>(int64_t(state.iterations()), 1));
  state.counters["passes"] = double(passes) / runs;
  state.counters["objects/pass"] = double(objects) / double(std::max<int64_t>(passes, 1));
  state.counters["rows"] = double(rows) / runs;
}

// Around points inside the city.
void BM_NearestInCity(benchmark::State& state) {
  MapSet* set = MountCity(int(state.range(0)));
  if (set == nullptr) return state.SkipWithError("the synthetic map could not be opened");
  SearchResultEntry rows[kCapacity];
  int64_t passes = 0, objects = 0, found = 0, step = 0;
  for (auto _ : state) {
    NearestSearchState s = StateAround(set, 8.1 + 0.03 * double(step % 27), 46.1 + 0.029 * double((step * 7) % 29));
    ++step;
    found += SearchNearest(s, rows, kCapacity, 0);
    passes += s.passes;
    objects += s.objectsRead;
  }
  Report(state, passes, objects, found);
}

// From 108 degrees of longitude away: nothing within the 100 passes of
// 55 km.
void BM_NearestEmptyArea(benchmark::State& state) {
  MapSet* set = MountCity(int(state.range(0)));
  if (set == nullptr) return state.SkipWithError("the synthetic map could not be opened");
  SearchResultEntry rows[kCapacity];
  int64_t passes = 0, objects = 0, found = 0;
  for (auto _ : state) {
    NearestSearchState s = StateAround(set, -100.0, 46.5);
    found += SearchNearest(s, rows, kCapacity, 0);
    passes += s.passes;
    objects += s.objectsRead;
  }
  Report(state, passes, objects, found);
}

// In the middle of the city, a key set after 1000 polls (objects read in
// the first pass); the time from then to the return.
void BM_NearestKeyLatency(benchmark::State& state) {
  MapSet* set = MountCity(int(state.range(0)));
  if (set == nullptr) return state.SkipWithError("the synthetic map could not be opened");
  SearchResultEntry rows[kCapacity];
  double worst = 0, total = 0;
  for (auto _ : state) {
    NearestSearchState s = StateAround(set, 8.5, 46.5);
    int polls = 0;
    std::chrono::steady_clock::time_point keyAt{};
    SetLastKeyCode(-1);
    s.pollInterrupt = [&] {
      if (++polls == 1000) {
        SetLastKeyCode(27);
        keyAt = std::chrono::steady_clock::now();
      }
      return CheckUserInterrupt();
    };
    SearchNearest(s, rows, kCapacity, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - keyAt).count();
    worst = std::max(worst, ms);
    total += ms;
  }
  SetLastKeyCode(-1);
  state.counters["key_to_return_ms"] = total / double(std::max<int64_t>(int64_t(state.iterations()), 1));
  state.counters["worst_ms"] = worst;
}

BENCHMARK(BM_NearestInCity)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestEmptyArea)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestKeyLatency)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
