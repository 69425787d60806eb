/*
 * Gathers the categories of a range of search groups into one array sorted by name, and carries
 * display switches from list positions back to the map's categories. The constructors choose the
 * range; Build then counts, allocates, copies, sorts and marks duplicates, in that order. Each
 * entry keeps its group and category number, so ApplyDisplayFlags can find the source record after
 * sorting. A switch belongs to a list position, so stored switches fit only while the same set and
 * range give the same order.
 */
#include "mapview/view/map_category_list.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapdb/search/search_group_lookups.h"
#include "navigation/stores/waypoint_icon_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/view/map_set.h"

namespace ostrel {
namespace {

// Compares bytes, so "Z" sorts before "a"; strncpy's zero padding makes the bytes after a short
// name equal.
int CompareNames(const MapCategoryEntry& a, const MapCategoryEntry& b) {
  return std::memcmp(a.name, b.name, kCategoryNameBytes);
}

}  // namespace

MapCategoryList::MapCategoryList() : MapCategoryList(CurrentMapSet()) {}

MapCategoryList::MapCategoryList(uint16_t mapGroup) : MapCategoryList(CurrentMapSet(), mapGroup) {}

MapCategoryList::MapCategoryList(const MapSet* set) : set_(set) {
  if (set_ != nullptr && set_->NameTableCount > 0) {
    // The count is tested first because 0 - 1 would wrap to group 65535.
    lastGroup_ = uint16_t(set_->NameTableCount - 1);
  } else {
    empty_ = true;
  }
  Build();
}

MapCategoryList::MapCategoryList(const MapSet* set, uint16_t mapGroup) : set_(set) {
  if (set_ != nullptr && mapGroup < set_->GroupCount && set_->Groups != nullptr) {
    const MapGroup& group = set_->Groups[mapGroup];
    firstGroup_ = group.FirstNameTable;
    lastGroup_ = group.LastNameTable;
    // A map without name tables has its last before its first.
    empty_ = group.FirstNameTable == kNoLayer || lastGroup_ < firstGroup_;
  } else {
    empty_ = true;
  }
  Build();
}

void MapCategoryList::Build() {
  entries_.reset();
  count_ = 0;
  // Here Entries() stays null, whereas an empty range in a usable set still gets a two-entry array
  // with count 0.
  if (set_ == nullptr || set_->GroupCount == 0) return;

  uint32_t total = 0;
  // The counter is wider than the 16-bit group numbers, so a last group of 65535 still ends the
  // loop.
  for (uint32_t g = firstGroup_; !empty_ && g <= lastGroup_; ++g) {
    if (const RecordSearch* categories = SearchGroupCategories(set_, uint16_t(g))) total += categories->RangeCount();
  }
  entries_.reset(new (std::nothrow) MapCategoryEntry[total + 2]);
  if (!entries_) return;

  uint32_t n = 0;
  for (uint32_t g = firstGroup_; !empty_ && g <= lastGroup_ && n < total; ++g) {
    const RecordSearch* categories = SearchGroupCategories(set_, uint16_t(g));
    if (categories == nullptr) continue;
    for (uint32_t c = 0; c < categories->RangeCount() && n < total; ++c, ++n) {
      MapCategoryEntry& entry = entries_[n];
      const uint8_t* kept = categories->Ranges[c].keptBytes;
      // Cut at the name's terminator, so that the 25-byte comparison orders
      // names as texts.
      std::strncpy(entry.name, reinterpret_cast<const char*>(kept), kCategoryNameBytes);
      // strncpy writes no terminator when the name fills all 25 bytes.
      entry.name[kCategoryNameBytes] = 0;
      entry.category = int16_t(c);
      entry.group = int16_t(g);
    }
  }
  // The cut comes before the sort, so beyond 511 categories those of the last groups drop out, not
  // the last names.
  count_ = int16_t(n > uint32_t(kMapCategoryLimit) ? kMapCategoryLimit : n);
  SortByName();
  if (set_->GroupCount >= 2) MarkDuplicates();
}

// A Shell sort: 10 entries are sorted with gaps 7, 3 and 1. It is not stable, so entries of equal
// name may not stay in group order.
void MapCategoryList::SortByName() {
  const int n = count_;
  if (n < 2) return;
  // Gaps 2^(L-1) - 1 (L the bit length of the count), halved down to 1.
  for (int gap = (1 << (std::bit_width(unsigned(n)) - 1)) - 1; gap >= 1; gap /= 2) {
    for (int i = gap; i < n; ++i) {
      const MapCategoryEntry moving = entries_[size_t(i)];
      int j = i;
      while (j >= gap && CompareNames(entries_[size_t(j - gap)], moving) > 0) {
        entries_[size_t(j)] = entries_[size_t(j - gap)];
        j -= gap;
      }
      entries_[size_t(j)] = moving;
    }
  }
}

// Links each repeat to the lowest position of its name: equal names at 4, 5 and 6 give 5 and 6 the
// value 4.
void MapCategoryList::MarkDuplicates() {
  for (int i = 1; i < count_; ++i) {
    for (int j = 0; j < i; ++j) {
      if (CompareNames(entries_[size_t(j)], entries_[size_t(i)]) == 0) {
        entries_[size_t(i)].duplicateOf = uint16_t(j);
        break;
      }
    }
  }
}

void MapCategoryList::ApplyDisplayFlags(const uint8_t* flags) {
  if (set_ == nullptr || !entries_) return;
  // Declared outside the branch because flags may point into it throughout the loop below.
  std::array<uint8_t, kCategoryFlagBytes> stored{};
  if (flags == nullptr) {
    stored = ReadSetting(setting::MapCategoryDisplayFlags);
    flags = stored.data();
  }
  // Entries of equal name each take their own position's switch; duplicateOf is not consulted.
  for (int i = 0; i < count_; ++i) {
    const MapCategoryEntry& entry = entries_[size_t(i)];
    RecordSearch* categories = SearchGroupCategories(set_, uint16_t(entry.group));
    if (categories == nullptr || uint32_t(entry.category) >= categories->RangeCount()) continue;
    categories->Ranges[size_t(entry.category)].shown = uint16_t(GetCategoryDisplayFlag(i, flags));
  }
}

RecordSearch* SearchGroupCategories(const MapSet* set, uint16_t group) {
  if (set == nullptr || set->AttributeDb == nullptr || set->NameTables == nullptr || group >= set->NameTableCount)
    return nullptr;
  AttributeTable* table = set->AttributeDb->Table(set->NameTables[group].TableIndex);
  if (table == nullptr || table->Search == nullptr || table->Search->Loaded == 0) return nullptr;
  // The table keeps ownership; callers may change the records even through a const set, as
  // ApplyDisplayFlags does.
  return table->Search.get();
}

int GetCategoryDisplayFlag(int i, const uint8_t* flags) {
  if (i < 0 || size_t(i) >= kCategoryFlagBytes || flags == nullptr) return 1;
  return flags[i] & 1;
}

void SetCategoryDisplayFlag(int i, uint8_t* flags, bool on) {
  if (i < 0 || size_t(i) >= kCategoryFlagBytes || flags == nullptr) return;
  flags[i] = uint8_t(on ? (flags[i] | 1) : (flags[i] & ~1));
}

uint8_t PoiCategoryWaypointIcon(const MapSet* set, const NameTable& group, uint32_t objectClass, uint8_t category) {
  if (set == nullptr || set->Layers == nullptr || set->PoiIcons.Maps == nullptr) return 0;
  const uint16_t layerId = LookupIndexedEntry(group, objectClass);
  for (size_t k = 0; k < group.LayerIds.size() && k < group.LayerIndexes.size(); ++k) {
    // The two arrays run in parallel, and the first matching id decides: a layer index out of
    // range gives 0 without searching further.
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

}  // namespace ostrel
