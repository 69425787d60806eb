// The accessors through which the search screens, the map database and the
// map view read an attribute table's current record: the entries of a
// category's subentry list, the attribute descriptors of the search
// cursor's current subentry, and the attribute texts of the current record
// with the range texts (the extra attributes that a table's range decoder
// collects for its address field) in place of that field's own text.
//
// In the map database's terms: the search cursor is the table's
// RecordSearch, whose category entries are its ranges and whose subentries
// are a range's categories, each with its list of attribute descriptors
// (part descriptors: a label, and at byte 25 the kind: 1 field, 2 heading);
// the range decoder is the table's marine object, its address field the
// marine field and its number field the house field.
//
// Every accessor checks each index against its count before it reads and
// returns 0 or null when one is out of range; none changes anything.
#pragma once
#include <cstdint>

namespace ostrel {

class AttributeTable;
class RecordSearch;
struct PartDescriptor;
struct SearchCategory;
struct SearchRange;

inline constexpr uint8_t kAttributeKindField = 1;
inline constexpr uint8_t kAttributeKindHeading = 2;

struct MapObject {
  // Subentry (n - 1) mod 256 of a category entry (n = 0 gives 255); null
  // when that index is not below the entry's subentry count.
  static const SearchCategory* GetAddressPart(const SearchRange& entry, uint32_t n);
  // Attribute descriptor n of the cursor's current subentry; null when the
  // current category or subentry does not exist or n is not below the
  // subentry's attribute count.
  static const PartDescriptor* GetAttributeValue(const RecordSearch* cursor, uint32_t n);
  // The number of attribute texts of the table's current record: the
  // cursor's result field count; with a range decoder (and no number field
  // or an address field) the plain texts with the range texts in place of
  // the address field's own; else the plain texts.
  static uint32_t GetAttributeCount(const AttributeTable* table);
  // Attribute text n of the current record, or null.
  static const char* GetAttributeText(const AttributeTable* table, uint32_t n);
  // Maps n onto the range block: true (n becomes the range text's index)
  // when n lies in it; beyond it n becomes the plain text's index (false);
  // before it, or without an address field, n stays as it is (false).
  static bool ResolveExtraAttributeIndex(const AttributeTable* table, uint32_t& n);
};

}  // namespace ostrel
