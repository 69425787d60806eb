// Runs a map-set configuration through the loader as the map set's open
// does, keeping every result: the layer table, name tables, groups, search
// settings, inspection order, attribute sources, forbidden types, field
// interpreters and POI icon tables. Layer ids and object types, which the
// open takes from the layer files, are set here: ids 100 + layer, POI
// layers valued points, the rest lines. And the fixture that mounts a
// written map set as the device's map container.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/base/engine_alloc.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/mapset/field_interpreter_set.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapdb/config/map/scale_list.h"
#include "mapdb/search/street_names.h"
#include "mapdb/config/map/forbidden_sem_types.h"
#include "tests/mapdb/container_fixture.h"
#include "desktop/mapwrite/map_set_writer.h"

namespace ostrel {

// Owns the results of one load. The constructor reads the configuration from the mounted container
// and sizes the arrays, LoadLayers fills the layer records, and LoadRest works on those records,
// so it may run only after LoadLayers succeeded. The raw pointers inside the records are released
// by the destructor; the unique_ptr members keep the struct from being copied, so they are
// released once.
struct LoadedMapSetConfig {
  static constexpr uint8_t kLineType = 13, kValuedPointType = 16;
  // LoadRest builds eight tables with four fields each, so field 3 is the last one an interpreter
  // entry can name.
  static constexpr uint16_t kFieldsPerTable = 4, kAttributeTables = 8;

  explicit LoadedMapSetConfig(const std::string& name = "lay_info.ini") : config(LoadMapSetConfig(name)) {
    const uint16_t n = config->TotalLayerCount;
    // One element more than there are layers, so that a set without layers still has arrays to
    // point to.
    layers.resize(n + 1u);
    // The destructor walks the whole array, including records no step has filled, so their
    // pointers have to start out null.
    std::memset(layers.data(), 0, sizeof(LayerRecord) * layers.size());
    enabled.resize(n + 1u);
    order.resize(n + 1u);
    cache.resize(n + 1u);
    tables = std::vector<NameTable>(n);
    groups = std::vector<MapGroup>(config->MapCount());
    inspection.resize(n + 1u);
  }
  ~LoadedMapSetConfig() {
    for (LayerRecord& r : layers) {
      EngineFree(r.Name);
      SubfileStream::Destroy(r.DataFile);
      SubfileStream::Destroy(r.IndexFile);
    }
    // Stays null when LoadRest did not run, for example after a failed LoadLayers.
    if (interpreters != nullptr) interpreters->Destroy();
  }

  // The steps up to the layer files: the layer lines and their search
  // ranges.
  bool LoadLayers() {
    const uint16_t n = config->TotalLayerCount;
    layersLoaded = config->LoadLayers({layers.data(), enabled.data(), order.data(), cache.data(), n});
    if (!layersLoaded) return false;
    for (uint16_t i = 0; i < n; ++i) {
      // The id differs from the index on purpose of the checks: layer 3 has id 103, so a mix-up of
      // the two shows in the results.
      layers[i].LayerId = uint16_t(100 + i);
      layers[i].ObjectType = IsPoiLayer(i) ? kValuedPointType : kLineType;
    }
    // The result is only recorded. A failure here does not stop the load, since the function still
    // returns true.
    searchLoaded = config->LoadSearchLayers(layers.data(), order.data());
    return true;
  }

  // Every step of the open after the layer files.
  void LoadRest() {
    haveBounds = config->GetBoundRect(bounds);
    // Fills the name tables that the attribute sources and the field interpreters are given
    // further down, so it comes before them.
    groupsLoaded = config->LoadGroups(layers.data(), tables, tableCount);
    infoLoaded = config->LoadMapInfo(groups);
    config->LoadSearchGroups(set);
    inspectionLoaded = config->LoadInspectionOrder(order.data(), inspection.data(), inspectionCount);
    sources = config->CollectAttributeSources(layers.data(), tables);
    // The scales must be set up before MapLayerColors, which is handed them.
    config->ResetScales(scales);
    config->MapLayerColors(layers.data(), scales);
    config->LoadRedundantLabelLayers(layers.data());
    config->LoadForbiddenSemTypes(forbidden);
    std::vector<uint16_t> fieldCounts(kAttributeTables, kFieldsPerTable);
    interpreters = std::make_unique<FieldInterpreterSet>(fieldCounts, nullptr);
    interpretersLoaded = config->LoadFieldInterpreters(*interpreters, tables);
    poiMaps.resize(config->MapCount());
    for (PoiIconMap& map : poiMaps) map.Clear();
    // Borrows the buffer of poiMaps, so that vector must not be resized once this is set.
    poiTables = {uint32_t(poiMaps.size()), poiMaps.data()};
    config->LoadPoiIcons(&poiTables, layers.data());
  }

  void Run() {
    if (LoadLayers()) LoadRest();
  }

  // The first promise of the loader that the results break, or null: every
  // count within its array, every index within what it indexes.
  const char* BrokenPromise() const;

  // Finds the map whose layer range holds the global index and compares the index within that map.
  // With FirstLayer 8, LayerCount 3 and FirstPoiLayer 2, global layer 10 is local 2 and a POI
  // layer, while 9 is local 1 and is not. An index outside the maps gives false.
  bool IsPoiLayer(uint16_t global) const {
    for (const auto& map : config->Maps) {
      if (global >= map->FirstLayer && global < map->FirstLayer + map->LayerCount)
        return global - map->FirstLayer >= map->FirstPoiLayer;
    }
    return false;
  }

  std::unique_ptr<MapSetConfig> config;
  std::vector<LayerRecord> layers;
  std::vector<uint8_t> enabled;
  std::vector<uint16_t> order;
  std::vector<int32_t> cache;
  std::vector<NameTable> tables;
  // The number of entries of tables in use; the vector itself has room for one table per layer.
  uint16_t tableCount = 0;
  std::vector<MapGroup> groups;
  MapSearchSetup set;
  std::vector<uint16_t> inspection;
  uint16_t inspectionCount = 0;
  AttributeDatabaseSources sources;
  ScaleList scales;
  ForbiddenSemTypeTable forbidden;
  std::unique_ptr<FieldInterpreterSet> interpreters;
  std::vector<PoiIconMap> poiMaps;
  PoiIconTables poiTables{0, nullptr};
  double bounds[4] = {};
  // A flag is false both when its step refused and when the step was not reached.
  bool layersLoaded = false, searchLoaded = false, haveBounds = false, groupsLoaded = false, infoLoaded = false,
       inspectionLoaded = false, interpretersLoaded = false;
};

inline const char* LoadedMapSetConfig::BrokenPromise() const {
  const MapSetConfig& c = *config;
  uint32_t total = 0;
  for (size_t k = 0; k < c.Maps.size(); ++k) {
    const MapConfig& map = *c.Maps[k];
    // Layers are numbered through the set without gaps: maps of 8, 1 and 3 layers start at 0, 8
    // and 9. The sum is 32 bits wide, so it cannot wrap to a matching 16-bit count.
    if (map.MapIndex != k || map.FirstLayer != total) return "maps follow each other";
    total += map.LayerCount;
  }
  if (total != c.TotalLayerCount || c.MapCount() > 255) return "the layer count is the maps' sum";
  if (tableCount > tables.size()) return "name tables fit their array";
  for (uint16_t t = 0; t < tableCount; ++t) {
    const NameTable& table = tables[t];
    if (table.LayerIds.size() != table.LayerIndexes.size()) return "a table has an id per layer";
    for (uint16_t layer : table.LayerIndexes)
      if (layer >= total) return "a table's layers are the set's";
    if (table.Categories.size() > kCategoryPairLimit) return "at most 255 category pairs";
    // Position counts within the table's own layers and is not a layer index of the set.
    for (const CategoryPair& pair : table.Categories)
      if (pair.Position >= table.LayerCount()) return "a category pair names a layer of its table";
    if (table.Name.size() > kNameTableNameLimit) return "table names are cut";
    if (table.WordLists != nullptr) {
      for (const auto& words : table.WordLists->Words)
        for (const std::string& word : words)
          if (word.empty() || word.size() > kNamePartWordLimit) return "list words are cut";
      std::string composite, display;
      // Ordinary names, a single letter, blanks and a long run of one-letter words, to push the
      // composite against its limit. The formatted text is not compared; the call only has to get
      // through.
      for (const char* entered : {"N Main St E", "n. elm", "A", "  ", "x y z w v u t s r q p o n m l k j i h g f"}) {
        BuildStreetSearchName(table.WordLists.get(), entered, composite);
        if (composite.size() > kCompositeNameLimit) return "a composite name holds 42 characters";
        FormatCompositeName(composite, display);
      }
    }
  }
  // A refused order leaves its count untouched, so the count means something only after a
  // successful load.
  if (inspectionLoaded) {
    if (inspectionCount > total) return "the inspection order fits the layers";
    for (uint16_t k = 0; k < inspectionCount; ++k)
      if (inspection[k] >= total) return "the inspection order names layers";
  }
  for (const MapGroup& g : groups) {
    if (g.NoticeCount < 0 || g.NoticeCount > kMaxNoticeLines) return "a group holds nine notices";
    // Allows one character less than the terminator alone would require.
    for (int k = 0; k < g.NoticeCount; ++k)
      if (std::strlen(g.Notices[k]) > kNoticeLineSize - 2) return "notices are cut";
    if (std::strlen(g.Name) >= kMapNameSize || std::strlen(g.MapId) >= kMapIdSize) return "names are cut";
    if (g.ShieldCount > 1) return "one shield is kept";
    if (g.Control != nullptr) {
      // A map without usable entries has no control at all, so one that exists must not be empty.
      if (g.Control->Count == 0 || g.Control->Count > g.Control->Capacity) return "a layer control holds entries";
      for (uint16_t k = 0; k < g.Control->Count; ++k) {
        const LayerControlEntry& e = g.Control->Entries[k];
        // Layers are counted within the map and LastLayer is included: a map of two layers allows
        // 0 to 1.
        if (e.FirstLayer < 0 || e.LastLayer < e.FirstLayer || e.LastLayer >= g.LayerCount)
          return "a sub-map's layers are the map's";
      }
    }
    const MapCoverageRegion& r = g.Coverage;
    if (r.PointCount > 0 && (r.Points == nullptr || r.ScreenPoints == nullptr)) return "region points exist";
    // A count of -1 with an empty list is a valid state of its own: the map names no search
    // groups.
    if (g.SearchGroups != nullptr && g.SearchGroups->Count != int32_t(g.SearchGroups->Groups.size()) &&
        !(g.SearchGroups->Count == -1 && g.SearchGroups->Groups.empty()))
      return "a search group count says what the list holds";
  }
  if (CurrentMapNotices().Count > kMaxNoticeLines) return "the set holds nine notices";
  // Can be fewer than the maps, because a map without a database name adds none.
  if (sources.Databases.size() > c.MapCount()) return "a database per map at most";
  for (const PoiIconMap& map : poiMaps)
    for (uint8_t icon : map.Icons)
      if (icon >= kPoiIconCount && icon != kEmptyPoiSlot) return "POI icons are records";
  return nullptr;
}

// A device root whose map container is mounted from a written map set.
class MapSetConfigFixture : public ContainerFixture {
 protected:
  // Replaces whatever is mounted in slot 0, so a LoadedMapSetConfig has to be built after the
  // Mount it is meant to read. A failed assertion leaves this helper, not the test that called it.
  void Mount(const mapwrite::MapSetWriter& set, bool binary = false) {
    CloseMapContainers();
    ASSERT_TRUE(AttachBytes(0, set.Bytes(binary)));
  }
};

}  // namespace ostrel
