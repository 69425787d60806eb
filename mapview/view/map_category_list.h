// The named point-of-interest categories of the loaded map set in one list
// sorted by name, over one map group or over all of them: the Find By
// lists show a group's categories, the map setup's display page shows one
// switch per category, and the map-set creation applies the stored
// switches (the MapCategoryDisplayFlags setting: byte i holds, in bit 0,
// the switch of list position i) to the map's categories.
//
// A category is an entry of a search group's attribute table category
// list (the search cursor's ranges): its kept name and its display flag.
// GUI thread only.
#pragma once
#include <cstdint>
#include <memory>

namespace ostrel {

class MapSet;
struct NameTable;
class RecordSearch;

inline constexpr size_t kCategoryNameBytes = 25;
inline constexpr int16_t kMapCategoryLimit = 511;
inline constexpr size_t kCategoryFlagBytes = 512;
inline constexpr uint16_t kUniqueCategoryName = 9999;

struct MapCategoryEntry {
  char name[kCategoryNameBytes + 1] = {};  // the first 25 characters and a terminator
  int16_t category = -1;                   // index in its table's category list
  int16_t group = -1;                      // search group
  uint16_t duplicateOf = kUniqueCategoryName;  // first entry of the same name
};

class MapCategoryList {
 public:
  // Over all search groups of the current map set.
  MapCategoryList();
  // Over the search groups of one map group of the current map set.
  explicit MapCategoryList(uint16_t mapGroup);
  // The same over a given set (null: nothing to list).
  explicit MapCategoryList(const MapSet* set);
  MapCategoryList(const MapSet* set, uint16_t mapGroup);
  MapCategoryList(const MapCategoryList&) = delete;
  MapCategoryList& operator=(const MapCategoryList&) = delete;

  // Sets each entry's category display flag from its position's switch;
  // null takes the switches from the settings.
  void ApplyDisplayFlags(const uint8_t* flags);

  int16_t Count() const { return count_; }
  // The entry array (count + 2 entries, the ones past the count empty), or
  // null when the set had nothing to list.
  const MapCategoryEntry* Entries() const { return entries_.get(); }
  const MapCategoryEntry& Entry(int i) const { return entries_[size_t(i)]; }
  uint16_t FirstGroup() const { return firstGroup_; }
  uint16_t LastGroup() const { return lastGroup_; }

 private:
  void Build();
  void SortByName();
  void MarkDuplicates();

  const MapSet* set_;
  std::unique_ptr<MapCategoryEntry[]> entries_;
  int16_t count_ = 0;
  uint16_t firstGroup_ = 0, lastGroup_ = 0;
  bool empty_ = false;  // the range covers no search group
};

// The category list (the search cursor) of a search group's attribute
// table, or null when the group has no table or the table no categories.
RecordSearch* SearchGroupCategories(const MapSet* set, uint16_t group);

// The switch of list position i: bit 0 of byte i; positions beyond the
// 512-byte field count as on.
int GetCategoryDisplayFlag(int i, const uint8_t* flags);
// Sets or clears bit 0 of byte i, leaving its other bits; positions beyond
// the field are ignored.
void SetCategoryDisplayFlag(int i, uint8_t* flags, bool on);

// The waypoint icon of a point-of-interest category (its number from 1,
// the value byte of the category's valued points) of a search group of the
// set: the symbol the map draws the category with (the icon table that the
// class's layer names), as the waypoint icon of that symbol. 0 when the
// layer has no icon table, the category no icon, or its icon is no
// waypoint icon.
uint8_t PoiCategoryWaypointIcon(const MapSet* set, const NameTable& group, uint32_t objectClass, uint8_t category);

}  // namespace ostrel
