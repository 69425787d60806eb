/*
 * Drives the readers of a map configuration one after another over the mounted container and
 * checks the results that have a rule, such as the layer count and the transform. The arrays are
 * sized from the configuration's own counts, and the later layer readers work on the records that
 * ReadLayers filled. What the records own is released before the complete map-set load runs.
 */
#include "tests/fuzz/support/fuzz_map_config.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/base/engine_alloc.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/map/map_config.h"
#include "mapview/view/map_transform_config.h"
#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapview/view/map_transform.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/mapview/view/map_set_fixture.h"

namespace ostrel::fuzz {

void ReadWholeMapConfig() {
  MapConfig config("lay_info.ini");
  Check(config.LayerCount < kNoLayer, "the layer count leaves room for the no-layer mark");
  Check(config.FirstPoiLayer == kNoLayer || config.FirstPoiLayer < config.LayerCount,
        "POI layers start within the layers");
  // Records are indexed from FirstLayer on: FirstLayer 2 with 5 layers gives n = 7 and arrays of
  // 8, the spare element keeping them non-empty even at n = 0.
  const size_t n = size_t(config.FirstLayer) + config.LayerCount;
  std::vector<LayerRecord> layers(n + 1);
  // A record that no reader reaches must hold null pointers, since the release loop below visits
  // every one.
  std::memset(layers.data(), 0, sizeof(LayerRecord) * layers.size());
  std::vector<uint8_t> enabled(n + 1);
  std::vector<uint16_t> order(n + 1);
  std::vector<int32_t> cache(n + 1);
  const LayerTableArrays table{layers.data(), enabled.data(), order.data(), cache.data(), uint16_t(n)};
  if (config.ReadLayers(table, nullptr, nullptr)) {
    config.LoadSearchLayers(layers.data(), order.data());
    config.ReadRedundantLabelLayers(layers.data());
    PoiIconMap map{};
    map.Clear();
    PoiIconTables icons{1, &map};
    config.ReadPoiCategoryIcons(0, icons, layers.data());
  }
  config.ReadForbiddenSemTypes([](void*, uint8_t, uint16_t) {}, nullptr);
  double rect[4];
  config.ReadBoundRect(rect);
  double metric = 0;
  config.ReadMetricInfo(metric);
  MapTransform* transform = ReadMapTransform(config);
  if (transform != nullptr) {
    Check(transform->Valid == 1, "a transform read is valid");
    MapPoint p = transform->ScreenToMap(191, 191);
    Check(std::isfinite(p.X) && std::isfinite(p.Y), "a transform read converts to finite points");
  }
  delete transform;
  config.ReadColor("MARINE_MODE", "BKCOLOR4BITS", 0);
  // Starts null so that delete[] does nothing if the reader makes no list.
  uint16_t* list = nullptr;
  config.ReadNumberList("DYNA_LBLS_ACLV_INFO", "HIGHWAY_SHIELDS", nullptr, 64, 0, kListCounted | kListPairs, &list);
  delete[] list;
  // Runs whether or not ReadLayers succeeded, so records filled before a failure are released too.
  for (LayerRecord& r : layers) {
    EngineFree(r.Name);
    SubfileStream::Destroy(r.DataFile);
    SubfileStream::Destroy(r.IndexFile);
  }
  ReadWholeMapSet();
}

void ReadWholeMapSet() {
  LoadedMapSet set;
  set.Run();
  const char* broken = set.BrokenPromise();
  Check(broken == nullptr, broken != nullptr ? broken : "");
}

}  // namespace ostrel::fuzz
