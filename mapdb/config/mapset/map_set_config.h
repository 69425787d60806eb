// The configuration of a whole map set while the map set opens: the base
// map's file ("lay_info.ini") and the additional maps named in the
// container subfile "add_maps.cfg", each a MapConfig, with the operations
// the open calls once each, in this order: GetMetricInfo, LoadLayers,
// LoadSearchLayers, the base map's control points, GetBoundRect, LoadGroups, LoadMapInfo,
// LoadSearchGroups, LoadInspectionOrder, CollectAttributeSources (through
// OpenAttributeDatabase, mapdb/search/attribute_database.h), ResetScales,
// MapLayerColors, LoadRedundantLabelLayers, LoadForbiddenSemTypes,
// LoadFieldInterpreters, GetScaleRange, LoadPoiIcons, GetBaseMapReader.
// Every array handed in holds one entry per layer of the set
// (TotalLayerCount) unless stated. GUI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mapdb/config/map/map_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/mapset/state_list.h"

namespace ostrel {

class ConfigReader;
class FieldInterpreterSet;
struct ForbiddenSemTypeTable;
struct LayerRecord;
struct MapGroup;
struct NameTable;
struct PoiIconTables;
struct ScaleList;

// What the base map's configuration gives the map set for search: its
// search groups, the search group of its cities and the state
// abbreviations of its addresses.
struct MapSearchSetup {
  std::unique_ptr<SearchGroupList> SearchGroups;
  int16_t CityGroup = 4;
  std::unique_ptr<StateList> States;
};

inline constexpr size_t kMaxAdditionalMaps = 254;
inline constexpr size_t kDatabaseNameLimit = 29;

// TABLES/ZIP_TABLE, MARINE_TABLE, EXTENDED_ADDR_INFO: an attribute table
// and (u16, u16) pairs.
struct AttributeTableRef {
  int16_t Table = -1;
  std::vector<uint16_t> Pairs;  // two numbers per pair

  uint16_t PairCount() const { return uint16_t(Pairs.size() / 2); }
  // A table number, a pair count, then the pairs present; always true.
  bool Parse(std::string_view value);
};

// SIMPLE_ADDRESS_INFO/INFO: entries of three numbers, the first naming a
// name table of the map (counted from its first one) until Resolve turns it
// into that table's attribute table.
struct SimpleAddressInfo {
  std::vector<uint16_t> Entries;  // three numbers per entry, 65535 until read
  uint16_t FirstNameTable = 0;

  uint16_t Count() const { return uint16_t(Entries.size() / 3); }
  void Parse(std::string_view value);
  void Resolve(std::span<const NameTable> tables);
};

// What one map that names a database (LAYERS/DB_NAME) brings to the
// attribute database.
struct MapDatabaseInfo {
  std::string Name;
  int16_t PoiIndex = -1;
  uint16_t Flag = 0;
  int16_t HelpIndex = -1;
  AttributeTableRef Tables[3];  // zip, marine, extended address
  SimpleAddressInfo SimpleAddresses;
};

// Everything the attribute database opens from.
struct AttributeDatabaseSources {
  std::string Names;  // the databases' names joined by ';', in map order
  LayerRecord* Layers = nullptr;
  uint16_t LayerCount = 0;
  std::span<NameTable> NameTables;
  uint16_t NameTableCount = 0;  // the tables of all maps
  std::vector<MapDatabaseInfo> Databases;
};

class MapSetConfig {
 public:
  MapSetConfig() = default;
  ~MapSetConfig() { Destroy(); }
  MapSetConfig(const MapSetConfig&) = delete;
  MapSetConfig& operator=(const MapSetConfig&) = delete;

  // The base map and the maps of "add_maps.cfg"; empty when the base file
  // does not open. The current notices restart with these maps'.
  void Load(std::string_view name);
  void Destroy();

  void GetMetricInfo(double& metric);
  // Each map's LAYERS with its LAY_COLOR and LAY_COLOR4BITS lists; stops at
  // the first map that fails.
  bool LoadLayers(const LayerTableArrays& table);
  bool LoadSearchLayers(LayerRecord* layers, uint16_t* order);
  // The base map's configuration (the first map), or null.
  MapConfig* BaseMap() { return Maps.empty() ? nullptr : Maps[0].get(); }
  // The union of every map's LIMITRECTANGLE/BOUNDRECT (minimum x, maximum
  // x, minimum y, maximum y); false as soon as one map lacks it.
  bool GetBoundRect(double rect[4]);
  // Every map's name tables from tables[0] on; count is the number used.
  bool LoadGroups(LayerRecord* layers, std::span<NameTable> tables, uint16_t& count);
  // One group per map, base map first; stops at the first map that fails.
  bool LoadMapInfo(std::span<MapGroup> groups);
  // The base map's SEARCH_GROUPS, CITY_GROUP and state list into the set.
  void LoadSearchGroups(MapSearchSetup& set);
  // The order in which the cursor inspects layers: every map's search
  // layers (last map first), then its TOT_INSP_ORDER or ordinary layers.
  // False (count untouched) when the order would not fit the layer count.
  bool LoadInspectionOrder(const uint16_t* order, uint16_t* out, uint16_t& count);
  // The maps that name a database stamp their layers and name tables with
  // its index; the rest get 65535.
  AttributeDatabaseSources CollectAttributeSources(LayerRecord* layers, std::span<NameTable> tables);
  int ResetScales(ScaleList& scales);
  // The base map's layers' zoom numbers through the ladder's level table.
  void MapLayerColors(LayerRecord* layers, const ScaleList& scales);
  void LoadRedundantLabelLayers(LayerRecord* layers);
  void LoadForbiddenSemTypes(ForbiddenSemTypeTable& table);
  bool LoadFieldInterpreters(FieldInterpreterSet& set, std::span<const NameTable> tables);
  void GetScaleRange(double& largest, double& smallest);
  // POI_CAT2ICON of each map with POI layers into the next table.
  void LoadPoiIcons(PoiIconTables* tables, LayerRecord* layers);
  ConfigReader* GetBaseMapReader();

  uint16_t MapCount() const { return uint16_t(Maps.size()); }

  std::vector<std::unique_ptr<MapConfig>> Maps;  // base map first
  std::string Name;
  uint16_t TotalLayerCount = 0;
};

// A new configuration object loaded from the base file name.
std::unique_ptr<MapSetConfig> LoadMapSetConfig(std::string_view name);

// The first line of the container subfile "add_maps.cfg" (at most 2000
// characters); empty when there is none.
std::string ReadAddMapsLine();

// Per-map steps.
bool LoadMapTables(MapConfig& map, LayerRecord* layers, std::span<NameTable> tables, uint16_t databaseIndex,
                   MapDatabaseInfo& info);
bool LoadMapFieldInterpreters(MapConfig& map, FieldInterpreterSet& set, std::span<const NameTable> tables);
// Appends to front (the map's search layers) and back (its inspection
// list), each of room entries; false when a list would overflow.
bool LoadMapInspectionOrder(MapConfig& map, const uint16_t* order, uint16_t* front, uint16_t& frontCount,
                            uint16_t* back, uint16_t& backCount, uint16_t room);

}  // namespace ostrel
