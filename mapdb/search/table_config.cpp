/*
 * Maps category codes to layers through the pair list of a name table. The layer, style and group
 * lookups go through CategoryEntry and differ in what they return when no pair fits.
 */
#include "mapdb/search/table_config.h"

#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/search_group_lookups.h"

namespace ostrel {

bool CategoryEntry(const NameTable& config, uint16_t code, uint16_t& entry) {
  entry = 0;
  for (const CategoryPair& pair : config.Categories) {
    // A pair whose position lies past the last layer is passed over, and the search goes on to
    // later pairs with the same code.
    if (pair.Category == code && pair.Position < config.LayerCount()) {
      entry = pair.Position;
      return true;
    }
  }
  return false;
}

uint16_t LookupCategoryLayer(const NameTable* config, uint16_t code) {
  if (config == nullptr) return 0;
  uint16_t entry = 0;
  CategoryEntry(*config, code, entry);
  return entry < config->LayerIds.size() ? config->LayerIds[entry] : 0;
}

uint16_t LookupCategoryStyle(const NameTable* config, uint16_t code) {
  if (config == nullptr) return kNoTableEntry;
  uint16_t entry = 0;
  CategoryEntry(*config, code, entry);
  return entry < config->LayerIndexes.size() ? config->LayerIndexes[entry] : kNoTableEntry;
}

uint16_t LookupCategoryGroup(const NameTable& config, uint16_t code) {
  uint16_t entry = 0;
  return CategoryEntry(config, code, entry) ? entry : code;
}

bool HasStreetWords(const NameTable* config) {
  return config != nullptr && AddressRecordHasNumbers(config->WordLists.get());
}

}  // namespace ostrel
