// Small lookups on the search groups of the map set (the name tables: an
// attribute table with its layers, category pairs and street-name word
// lists) and on the category records of the search screens.
#pragma once
#include <cstdint>

namespace ostrel {

struct CategoryRecord;
class MapSet;
struct NamePartLists;
struct NameTable;

// Whether an address description carries house-number words: any of its
// three references (the prefix, suffix and street-type lists) is non-empty.
// False without a description.
bool AddressRecordHasNumbers(const NamePartLists* description);

// The layer a search group uses for an object class: a class below the
// group's class count (its category pairs) selects, through its entry's
// position, a layer id of the group's layer list; a class at or beyond the
// count, or an entry whose position lies beyond the list, gives the first
// layer. 65535 for a group without layers.
uint16_t LookupIndexedEntry(const NameTable& group, uint32_t objectClass);

// The waypoint icon of a point-of-interest category (its number from 1,
// the value byte of the category's valued points) of a search group of the
// set: the symbol the map draws the category with (the icon table that the
// class's layer names), as the waypoint icon of that symbol. 0 when the
// layer has no icon table, the category no icon, or its icon is no
// waypoint icon.
uint8_t PoiCategoryWaypointIcon(const MapSet* set, const NameTable& group, uint32_t objectClass, uint8_t category);

// Zeroes the record's first two words, its result fields and the first
// word of its name, and sets its kind byte to 255.
void ClearSearchRecord(CategoryRecord& record);

}  // namespace ostrel
