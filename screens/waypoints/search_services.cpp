/*
 * Serves the attribute search with small stateless helpers: record clearing, category-to-layer
 * lookup, caseless name ordering and attribute text access. CompareUpperCase runs on
 * CompareUpperCaseN, so both share one folding and ordering rule.
 */
#include "screens/waypoints/search_services.h"

#include <cstring>

#include "mapdb/config/name_table.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/name_records.h"
#include "mapdb/search/table_config.h"
#include "platform/storage/code_page.h"

namespace ostrel {

void ClearSearchRecord(CategoryRecord& record) {
  std::memset(record.bytes, 0, 8 + 156);
  std::memset(record.bytes + CategoryRecord::kNameOffset, 0, 4);
  record.bytes[CategoryRecord::kKindOffset] = 255;
}

uint16_t LookupIndexedEntry(const NameTable* config, uint16_t code) {
  if (config == nullptr) return kNoTableEntry;
  // Entry 0 must be set beforehand: the lookup's result is not checked, so a code it leaves
  // unresolved reads layer index 0.
  uint16_t entry = 0;
  CategoryEntry(*config, code, entry);
  return entry < config->LayerIndexes.size() ? config->LayerIndexes[entry] : kNoTableEntry;
}

int CompareUpperCaseN(std::string_view a, std::string_view b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Past its end a text reads as 0, so a prefix sorts first: "ab" against "ABC" differs at i =
    // 2, 0 against 'C', giving -1.
    unsigned char ca = i < a.size() ? storage::FoldUpperCp1252(static_cast<unsigned char>(a[i])) : 0;
    unsigned char cb = i < b.size() ? storage::FoldUpperCp1252(static_cast<unsigned char>(b[i])) : 0;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int CompareUpperCase(std::string_view a, std::string_view b) {
  return CompareUpperCaseN(a, b, std::max(a.size(), b.size()) + 1);
}

const char* MapObject::GetAttributeText(const AttributeTable* table, uint32_t n) {
  return table != nullptr ? table->AttributeText(n) : nullptr;
}

}  // namespace ostrel
