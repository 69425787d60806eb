// The attribute database of a map set: the engine databases its maps name
// (LAYERS/DB_NAME), each divided into attribute tables by a walk over its
// record types, and the map from layers to tables.
//
// A database's record types (dictionary order, system records passed over)
// fill table positions p = 0, 1, ...: the ZIP_TABLE position takes 2 types
// (address records, name texts) for the zip lookup, the MARINE_TABLE
// position 3 (values, texts, field definitions) for the marine object, and
// every other position is the next table t: the POI table and the help
// table 5 types each (range, category, main, text, part), any other table 3
// (main, link, text). The types must be used up exactly.
//
// Building converts, in place, the layers' TableIndex and the name tables'
// TableIndex from per-database to global table numbers (65535 for a layer
// whose map has no database, or whose number lies beyond its database's
// tables). GUI thread only; read only.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mapdb/search/attribute_table.h"

namespace ostrel {

struct AttributeDatabaseSources;
class MapSetConfig;
struct LayerRecord;
struct NameTable;

inline constexpr uint16_t kNoAttributeTable = 65535;

struct LayerTableLink {
  uint16_t table = kNoAttributeTable;
  uint16_t layerId = 0;
  uint8_t enabled = 1;  // both enabled bytes of the layer set
};

class AttributeDatabase {
 public:
  // Opens the databases of the sources and builds everything; Ready tells
  // whether it worked.
  explicit AttributeDatabase(const AttributeDatabaseSources& sources);
  // A database of tables built in memory, without engine databases.
  AttributeDatabase(std::unique_ptr<AttributeTable[]> tables, uint16_t count);
  ~AttributeDatabase();
  AttributeDatabase(const AttributeDatabase&) = delete;
  AttributeDatabase& operator=(const AttributeDatabase&) = delete;

  // Closes the engine databases (unless borrowed) and frees the tables.
  void Close();
  // The table of a layer (binary search by layer id); null when the layer
  // has none, or, with onlyEnabled, when the layer is not enabled.
  AttributeTable* FindTableForLayer(uint16_t layerId, bool onlyEnabled);
  // Copies each layer's enabled state into the layer maps (after a zoom).
  void SyncLayerFlags();
  bool IsReady() const { return Ready != 0; }

  uint16_t TableCount() const { return tableCount_; }
  AttributeTable* Table(uint32_t t) { return t < tableCount_ ? &Tables[t] : nullptr; }
  // Whether the table's records carry POI categories (a categorised table).
  bool HasPoiCategories(uint16_t table) const { return table < tableCount_ && Tables[table].Search != nullptr; }
  // The name table of that number, or null.
  const NameTable* TableConfig(uint32_t number) const;
  // Per table, the texts of a record (FieldInterpreterSet's field counts).
  std::vector<uint16_t> FieldCounts() const;

  uint16_t Borrowed = 0;
  LayerRecord* LayerTable = nullptr;
  uint16_t LayerCount = 0;
  std::unique_ptr<AttributeTable[]> Tables;
  std::vector<LayerTableLink> LayerMap, SortedLayerMap;
  uint16_t Ready = 0;
  std::string NameList;
  std::vector<std::unique_ptr<ZipLookup>> ZipLookups;
  std::vector<std::unique_ptr<MarineInfo>> MarineObjects;
  uint16_t DatabaseCount = 0;
  std::vector<uint16_t> FirstTable;  // per database
  std::span<NameTable> TableConfigs;

 private:
  bool Build(const AttributeDatabaseSources& sources);
  uint16_t tableCount_ = 0;
  bool engineOpen_ = false;
};

// Opens the databases the sources name; null when none opened or the
// building failed.
AttributeDatabase* CreateAttributeDatabase(const AttributeDatabaseSources& sources);

// The map set's databases: the sources the configuration collects (its maps
// stamp the layers and name tables), opened; null when no map names one.
AttributeDatabase* OpenAttributeDatabase(MapSetConfig& config, LayerRecord* layers, std::span<NameTable> tables);

}  // namespace ostrel
