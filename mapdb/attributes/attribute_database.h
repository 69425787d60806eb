// The attribute database of a map set: the databases its maps name, divided
// into attribute tables for names, addresses and search. Not built yet: the
// opener answers that no database opened, so the map set runs without
// attributes, and the class offers only what the map set asks of an open
// database, answering as one without tables.
#pragma once
#include <cstdint>
#include <vector>

namespace ostrel {

struct AttributeDatabaseSources;

class AttributeDatabase {
 public:
  AttributeDatabase() = default;
  AttributeDatabase(const AttributeDatabase&) = delete;
  AttributeDatabase& operator=(const AttributeDatabase&) = delete;

  // Closes the databases and frees the tables; the map set deletes the
  // object afterwards.
  void Close() {}
  // Copies each layer's enabled bytes into the layer-to-table maps.
  void SyncLayerFlags() {}
  uint16_t TableCount() const { return 0; }
  // The field count of every attribute table, in table order.
  std::vector<uint16_t> FieldCounts() const { return {}; }
  // Whether the table's records carry POI categories.
  bool HasPoiCategories(uint16_t /*table*/) const { return false; }
};

// Opens the databases the sources name; null when none opened.
AttributeDatabase* CreateAttributeDatabase(const AttributeDatabaseSources& sources);

}  // namespace ostrel
