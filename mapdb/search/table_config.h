// What an attribute table takes from its table configuration (the name
// table of the map set that names it): the category list maps a category
// code to an entry, the layer position of the pair that lists the code
// (code 0 and codes no pair lists take entry 0); the entry picks the
// layer's id (the layer list) and its index in the set's layer table (the
// second layer list, which the labels use as their style).
#pragma once
#include <cstdint>

namespace ostrel {

struct NameTable;

inline constexpr uint16_t kNoTableEntry = 65535;

// The entry of a category code; false when the table lists no pair for it
// (the entry is then 0).
bool CategoryEntry(const NameTable& config, uint16_t code, uint16_t& entry);
// The layer id of a category; 0 without a configuration or layers.
uint16_t LookupCategoryLayer(const NameTable* config, uint16_t code);
// The style of a category: its layer's index in the set's layer table (the
// second layer list, which the labels take as their style and the
// nearest-point search as its layer); 65535 without a configuration or
// layers.
uint16_t LookupCategoryStyle(const NameTable* config, uint16_t code);
// The table configuration's group of a category: its entry, or the code
// itself when no pair lists it.
uint16_t LookupCategoryGroup(const NameTable& config, uint16_t code);
// The table has street-name word lists with at least one word.
bool HasStreetWords(const NameTable* config);

}  // namespace ostrel
