/*
 * Resolves an object class of a search group to a layer id and, through that layer's style, to the
 * waypoint icon of a category's map symbol. The icon lookup builds on the layer lookup and gives 0
 * as soon as a link in that chain is absent. The other two helpers stand apart: one tests an
 * address description's word lists, the other resets a category record.
 */
#include "screens/waypoints/search/search_group_lookups.h"

#include <cstring>

#include "mapdb/config/layer_record.h"
#include "mapdb/config/name_table.h"
#include "mapdb/config/poi_icon_tables.h"
#include "mapdb/search/name_records.h"
#include "mapdb/search/table_config.h"
#include "mapview/view/map_set.h"
#include "screens/waypoints/edit/waypoint_icon_table.h"

namespace ostrel {

bool AddressRecordHasNumbers(const NamePartLists* description) {
  if (description == nullptr) return false;
  return description->Count(kPrefixList) != 0 || description->Count(kSuffixList) != 0 ||
         description->Count(kTypeList) != 0;
}

uint16_t LookupIndexedEntry(const NameTable& group, uint32_t objectClass) {
  if (group.LayerIds.empty()) return kNoTableEntry;
  if (objectClass < group.Categories.size()) {
    // With layer ids {40, 41}, a Position of 1 selects 41, while a Position of 5 falls through to
    // 40.
    const uint16_t position = group.Categories[objectClass].Position;
    if (position < group.LayerIds.size()) return group.LayerIds[position];
  }
  return group.LayerIds[0];
}

uint8_t PoiCategoryWaypointIcon(const MapSet* set, const NameTable& group, uint32_t objectClass, uint8_t category) {
  if (set == nullptr || set->Layers == nullptr || set->PoiIcons.Maps == nullptr) return 0;
  const uint16_t layerId = LookupIndexedEntry(group, objectClass);
  // The two lists run parallel, so the slot holding the id also gives the layer's index in the
  // set.
  for (size_t k = 0; k < group.LayerIds.size() && k < group.LayerIndexes.size(); ++k) {
    if (group.LayerIds[k] != layerId) continue;
    const uint16_t layer = group.LayerIndexes[k];
    if (layer >= set->LayerCount) return 0;
    // A point-of-interest layer's style word names its map's icon table.
    const uint16_t table = set->Layers[layer].Style;
    if (table >= set->PoiIcons.Count) return 0;
    return uint8_t(GetWaypointIconOfPoiIcon(set->PoiIcons.Maps[table].Icons[category]));
  }
  return 0;
}

void ClearSearchRecord(CategoryRecord& record) {
  std::memset(record.bytes, 0, 8 + 156);
  std::memset(record.bytes + CategoryRecord::kNameOffset, 0, 4);
  record.bytes[CategoryRecord::kKindOffset] = 255;
}

}  // namespace ostrel
