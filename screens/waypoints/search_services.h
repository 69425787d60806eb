// What the map database's attribute search uses of the search screens,
// kept to what it needs until those screens are built: clearing a category
// record, the layer index of a category, comparing names without letter
// case, and an attribute text of a table's current record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

class AttributeTable;
struct CategoryRecord;
struct NameTable;

// Zeroes the record's first two words, its result fields and the first
// word of its name, and sets its kind byte to 255.
void ClearSearchRecord(CategoryRecord& record);

// The index in the set's layer table of a category's layer (the category
// list's entry in the second layer list; entry 0 for a code no pair lists);
// 65535 without a configuration or layers.
uint16_t LookupIndexedEntry(const NameTable* config, uint16_t code);

// Name comparisons in upper case (code page 1252 folding) in strcmp order:
// 0 when equal, else -1 or 1. A text ends at its terminator or its end.
int CompareUpperCase(std::string_view a, std::string_view b);
// The same over at most n characters.
int CompareUpperCaseN(std::string_view a, std::string_view b, size_t n);

struct MapObject {
  // Attribute text n of a plain table's current record (the marine extras
  // in their place), null beyond them and for categorised tables.
  static const char* GetAttributeText(const AttributeTable* table, uint32_t n);
};

}  // namespace ostrel
