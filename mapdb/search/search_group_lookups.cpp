/*
 * Answers small questions about name parts and table layers for the search code, and blanks a
 * category record.
 */
#include "mapdb/search/search_group_lookups.h"

#include <cstring>

#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/name_records.h"
#include "mapdb/search/table_config.h"

namespace ostrel {

bool AddressRecordHasNumbers(const NamePartLists* description) {
  if (description == nullptr) return false;
  return description->Count(kPrefixList) != 0 || description->Count(kSuffixList) != 0 ||
         description->Count(kTypeList) != 0;
}

uint16_t LookupIndexedEntry(const NameTable& group, uint32_t objectClass) {
  if (group.LayerIds.empty()) return kNoTableEntry;
  // A class without a category, or with a position outside LayerIds, falls through to the first
  // layer id.
  if (objectClass < group.Categories.size()) {
    const uint16_t position = group.Categories[objectClass].Position;
    if (position < group.LayerIds.size()) return group.LayerIds[position];
  }
  return group.LayerIds[0];
}

void ClearSearchRecord(CategoryRecord& record) {
  // Zeroes the 164 bytes before the name; the name's first four follow, enough for Name() to give
  // an empty text.
  std::memset(record.bytes, 0, 8 + 156);
  std::memset(record.bytes + CategoryRecord::kNameOffset, 0, 4);
  record.bytes[CategoryRecord::kKindOffset] = 255;
}

}  // namespace ostrel
