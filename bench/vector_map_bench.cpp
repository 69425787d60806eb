// The vector map engine over a dense synthetic map: 100,000 lines (streets
// and tracks of 4 to 20 points) and 20,000 areas (blocks of houses, some
// with a courtyard) on a one-degree square. Reports objects per second of
// window queries through the map collection, with the allocator unlimited
// and with a budget so small that purges run inside the queries, and the
// decode time per line and per area.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "frame/base/engine_alloc.h"
#include "frame/settings/settings_store.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/object_types.h"
#include "mapdb/vector/record_block.h"
#include "mapdb/vector/vector_object.h"
#include "platform/storage/device_root.h"
// The fixture writers of the tests, built into this program.
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/layer_writer.h"

namespace {

using namespace ostrel;
using mapwrite::IntPoint;

constexpr int kLines = 100000;
constexpr int kAreas = 20000;
constexpr int32_t kSide = 1 << 17;  // one degree at 1/131072 degree per integer
// Counts the bytes in use without ever asking for a purge.
constexpr uint32_t kAccountedNoLimit = 0xFFFFFFF0u;

mapwrite::LayerHeaderSpec Header(uint8_t type, uint16_t id) {
  mapwrite::LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  h.scaleX = h.scaleY = 1.0 / kSide;
  h.offsetX = 8.0f;
  h.offsetY = -47.0f;
  h.extent = {0, 0, kSide, kSide};
  h.depth = 8;
  return h;
}

mapwrite::LayerFiles Lines() {
  std::mt19937 random(1);
  mapwrite::LayerWriter w(Header(kObjectLine, 1));
  for (int i = 0; i < kLines; ++i) {
    mapwrite::LineSpec line;
    IntPoint p{int32_t(random() % (kSide - 4000)) + 2000, int32_t(random() % (kSide - 4000)) + 2000};
    const int n = 4 + int(random() % 17);
    for (int k = 0; k < n; ++k) {
      line.points.push_back(p);
      p.x += int32_t(random() % 181) - 90;
      p.y += int32_t(random() % 181) - 90;
    }
    line.code = uint8_t(random() % 40);
    line.tail = mapwrite::IdTail::Long(2, uint32_t(i + 1));
    w.AddLine(line);
  }
  return w.Build();
}

mapwrite::LayerFiles Areas() {
  std::mt19937 random(2);
  mapwrite::LayerWriter w(Header(kObjectArea, 2));
  for (int i = 0; i < kAreas; ++i) {
    mapwrite::AreaSpec area;
    const int32_t x = int32_t(random() % (kSide - 1000)), y = 10 + int32_t(random() % (kSide - 1000));
    const int32_t sx = 60 + int32_t(random() % 400), sy = 60 + int32_t(random() % 400);
    mapwrite::RingSpec outer;
    outer.vertices = {{x, y}, {x + sx / 2, y - 10}, {x + sx, y}, {x + sx + 8, y + sy / 2}, {x + sx, y + sy}, {x, y + sy}};
    area.rings.push_back(outer);
    if (i % 4 == 0) {
      mapwrite::RingSpec yard;
      yard.vertices = {{x + sx / 4, y + sy / 4}, {x + sx / 2, y + sy / 4}, {x + sx / 2, y + sy / 2}, {x + sx / 4, y + sy / 2}};
      area.rings.push_back(yard);
    }
    area.code = uint8_t(random() % 20);
    area.tail = mapwrite::IdTail::Long(3, uint32_t(i + 1));
    w.AddArea(area);
  }
  return w.Build();
}

struct Map {
  MapCollection* collection = nullptr;
  std::vector<SubfileStream*> streams;
};

Map& MountMap() {
  static Map map;
  if (map.collection != nullptr) return map;
  char pattern[] = "/tmp/ostrel-vector-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return map;
  std::filesystem::path root(pattern);
  std::filesystem::create_directories(root / "DaVadero");
  const mapwrite::LayerFiles lines = Lines(), areas = Areas();
  std::ofstream(root / "DaVadero" / "basemap.vkx", std::ios::binary) << mapwrite::ContainerWriter()
                                                                          .Add("lines.lay", lines.lay)
                                                                          .Add("lines.clt", lines.clt)
                                                                          .Add("areas.lay", areas.lay)
                                                                          .Add("areas.clt", areas.clt)
                                                                          .Bytes();
  storage::SetDeviceRoot(root);
  ResetSettingsToFactory();
  SetEngineBudgetLimit(kAccountedNoLimit);
  if (!OpenMapContainers()) return map;
  MapCollection* c = CreateMapCollection(2);
  for (const char* name : {"lines", "areas"}) {
    SubfileStream* lay = SubfileStream::Create(std::string(name) + ".lay");
    SubfileStream* clt = SubfileStream::Create(std::string(name) + ".clt");
    map.streams.push_back(lay);
    map.streams.push_back(clt);
    if (!c->AddLayer(lay, clt, name, 1)) return map;
  }
  c->SizeRecordBuffer();
  map.collection = c;
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);  // the open container keeps its data
  return map;
}

int g_purges = 0;
void CountPurge(void*, uint32_t, int) { ++g_purges; }

// Windows of a map view at a street scale (about 1/16 of the side), panned
// over the map; the objects that meet each window in mode 0. cacheLimit:
// blocks each layer keeps; budget: bytes the queries may hold beyond what
// is in use when they start (0: no limit).
void WindowQueries(benchmark::State& state, uint16_t cacheLimit, uint32_t budget) {
  Map& map = MountMap();
  if (map.collection == nullptr) {
    state.SkipWithError("the synthetic map could not be opened");
    return;
  }
  MapCollection* c = map.collection;
  const double side = 1.0 / 16;
  int64_t objects = 0, step = 0;
  for (uint16_t l = 0; l < c->count; ++l) c->GetLayer(l)->SetCacheLimit(cacheLimit);
  c->ReleaseIdleLayers();
  g_purges = 0;
  RegisterPurgeCallback(&g_purges, CountPurge);
  SetEngineBudgetLimit(budget == 0 ? kEngineBudgetOff : GetEngineBudget().used + budget);
  for (auto _ : state) {
    const double x = 8.0 + 0.03 * double(step % 29), y = -47.0 + 0.029 * double((step * 7) % 31);
    ++step;
    if (!c->BeginQuery({x, x + side, y, y + side}, kSelectIntersecting, 0, c->count)) continue;
    uint16_t layer;
    while (c->NextLayer(&layer)) {
      ObjectRef ref;
      VectorObject* o = nullptr;
      while (c->NextObject(&ref, &o)) {
        benchmark::DoNotOptimize(o->box);
        ++objects;
      }
    }
  }
  SetEngineBudgetLimit(kAccountedNoLimit);
  UnregisterPurgeCallback(&g_purges);
  state.counters["objects/s"] = benchmark::Counter(double(objects), benchmark::Counter::kIsRate);
  state.counters["objects/query"] = double(objects) / double(std::max<int64_t>(step, 1));
  state.counters["purges/query"] = double(g_purges) / double(std::max<int64_t>(step, 1));
}

// The default cache of 10 blocks per layer, and one that holds a view.
void BM_WindowQueryUnlimited(benchmark::State& state) { WindowQueries(state, uint16_t(state.range(0)), 0); }
// 64 KiB for the blocks and locators of both layers: purges run in every query.
void BM_WindowQueryBudget(benchmark::State& state) { WindowQueries(state, uint16_t(state.range(0)), 64 * 1024); }

// Decodes copies of the records of one layer, each with its cell.
void Decode(benchmark::State& state, uint16_t layerIndex) {
  Map& map = MountMap();
  if (map.collection == nullptr) {
    state.SkipWithError("the synthetic map could not be opened");
    return;
  }
  MapLayer* layer = map.collection->GetLayer(layerIndex);
  struct Copy {
    std::vector<uint32_t> words;
    CellRect cell;
  };
  std::vector<Copy> records;
  layer->SetQueryWindow({8.0, 8.25, -47.0, -46.75}, kSelectByBox);
  const uint8_t* record = nullptr;
  while (records.size() < 5000 && layer->NextObject(nullptr, &record, nullptr)) {
    Copy copy;
    copy.words.assign((RecordSize(record) + 3) / 4, 0);
    std::memcpy(copy.words.data(), record, RecordSize(record));
    copy.cell = CurrentLayerContext().cell;
    records.push_back(std::move(copy));
  }
  layer->EndQuery();
  SetCurrentLayerContext(layer->file);
  VectorObject* object = CreateVectorObject(layer->file->header.typeCode);
  int64_t decoded = 0;
  for (auto _ : state) {
    for (const Copy& r : records) {
      CurrentLayerContext().cell = r.cell;
      LoadVectorObject(object, reinterpret_cast<const uint8_t*>(r.words.data()), {1, 1, 1});
      benchmark::DoNotOptimize(object->outlineCount + object->pointCount);
      ++decoded;
    }
  }
  object->Reset();
  DestroyVectorObject(object);
  state.counters["decodes/s"] = benchmark::Counter(double(decoded), benchmark::Counter::kIsRate);
  state.counters["s/decode"] =
      benchmark::Counter(double(decoded), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DecodeLine(benchmark::State& state) { Decode(state, 0); }
void BM_DecodeArea(benchmark::State& state) { Decode(state, 1); }

BENCHMARK(BM_WindowQueryUnlimited)->Arg(10)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowQueryBudget)->Arg(10)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeArea)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
