// Point-of-interest category icons: per map with POI layers, a table that
// gives each POI category (0-255) the number of the icon it is drawn with.
// Icon numbers run 0-203; 203 stands for no icon. The built-in icon records
// 0-132 each hold a 13 x 13 image and its mask (4 bits per pixel, column by
// column, as the map symbols); records 133-203 have none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

struct MapSymbol;

inline constexpr uint16_t kPoiCategoryCount = 256;
inline constexpr uint8_t kPoiIconCount = 204;
inline constexpr uint8_t kNoPoiIcon = 203;
inline constexpr uint8_t kEmptyPoiSlot = 255;
inline constexpr uint8_t kPoiIconsWithArt = 133;
inline constexpr uint16_t kPoiIconSize = 13;

// Icon record n; image and mask are null for a record without artwork and
// beyond the records.
const MapSymbol& PoiIconRecord(uint32_t n);

struct PoiIconMap {
  uint8_t Icons[kPoiCategoryCount];  // kEmptyPoiSlot when not given
  // A category's rank among the map's: a map lists its categories' icons
  // most important first, so the first pair listed ranks highest (255,
  // then down to 1); 0 for a category not listed. Where icons would meet
  // on the map, the higher rank's stands.
  uint8_t Ranks[kPoiCategoryCount];

  void Clear();
  // Stores the icon and rank of a category unless the category already has
  // an icon.
  void Set(uint32_t category, uint32_t icon, uint8_t rank = 0);
  // The icon record of a category, or null when it has no icon to draw.
  const MapSymbol* Record(uint32_t category) const;
  // The category's rank (0 beyond the table).
  uint8_t Rank(uint32_t category) const { return category < kPoiCategoryCount ? Ranks[category] : 0; }
};

struct PoiIconTables {
  uint32_t Count;
  PoiIconMap* Maps;
};

// The icon number of a built-in icon name (exact case); 203 for an empty
// name, 0 (the default icon) for an unknown one.
uint8_t IconIndexForName(std::string_view name);

// Loads map ordinal's table from a value of at most size characters: a
// count (capped at 256) and that many pairs of category and icon name, the
// first pair the highest rank.
// Nothing happens when the ordinal is not below the tables' count.
void ParsePoiCategoryIcons(PoiIconTables& tables, uint32_t ordinal, const char* text, size_t size);

}  // namespace ostrel
