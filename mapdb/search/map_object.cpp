/*
 * Looks up attribute counts, descriptors and texts without changing the table, taking them from
 * its RecordSearch when it has one and from its own field texts otherwise. With a range decoder,
 * the range texts are spliced in at the marine field's place, and callers number the texts in that
 * combined order.
 */
#include "mapdb/search/map_object.h"

#include "mapdb/search/attribute_table.h"
#include "mapdb/search/record_search.h"

namespace ostrel {

const SearchCategory* MapObject::GetAddressPart(const SearchRange& entry, uint32_t n) {
  const uint32_t index = (n + 255) % 256;
  return index < entry.categories.size() ? &entry.categories[index] : nullptr;
}

const PartDescriptor* MapObject::GetAttributeValue(const RecordSearch* cursor, uint32_t n) {
  if (cursor == nullptr || cursor->SelectedRange < 0 || cursor->SelectedCategory < 0) return nullptr;
  if (uint32_t(cursor->SelectedRange) >= cursor->Ranges.size()) return nullptr;
  const SearchRange& range = cursor->Ranges[size_t(cursor->SelectedRange)];
  if (uint32_t(cursor->SelectedCategory) >= range.categories.size()) return nullptr;
  const SearchCategory& category = range.categories[size_t(cursor->SelectedCategory)];
  if (n >= category.parts.size()) return nullptr;
  const uint32_t part = category.parts[n];
  return part < cursor->PartDescriptors.size() ? &cursor->PartDescriptors[part] : nullptr;
}

uint32_t MapObject::GetAttributeCount(const AttributeTable* table) {
  if (table == nullptr) return 0;
  if (table->Search) return table->Search->PartTextCount;
  if (table->HasRangeDecoder() && (table->HouseField == kNoField || table->MarineField != kNoField)) {
    // The marine field's own text gives way to the range texts, hence one less: 8 plain and 3
    // range texts make 10. The test for 0 keeps the unsigned count from wrapping.
    const uint32_t total = table->FieldCount + table->RangeTextCount();
    return total > 0 ? total - 1 : 0;
  }
  return table->FieldCount;
}

const char* MapObject::GetAttributeText(const AttributeTable* table, uint32_t n) {
  if (table == nullptr) return nullptr;
  if (table->Search) return n < table->Search->PartTextCount ? table->Search->PartText(n) : nullptr;
  if (table->HelpOnly != 0 || n >= GetAttributeCount(table)) return nullptr;
  if (!table->HasRangeDecoder()) return table->FieldText(n);
  // The call rewrites n, so each return below uses an index already translated for its own list.
  if (ResolveExtraAttributeIndex(table, n)) return table->RangeText(n);
  return table->FieldText(n);
}

bool MapObject::ResolveExtraAttributeIndex(const AttributeTable* table, uint32_t& n) {
  if (table == nullptr || table->MarineField == kNoField) return false;
  const uint32_t base = uint32_t(table->CountAddressFields()) + table->MarineField;
  if (n < base) return false;
  const uint32_t count = table->RangeTextCount();
  if (n - base < count) {
    n -= base;
    return true;
  }
  // Skips the replaced text as well: with base 5 and 3 range texts, 5..7 become 0..2 and 8 becomes
  // plain text 6.
  n = n - count + 1;
  return false;
}

}  // namespace ostrel
