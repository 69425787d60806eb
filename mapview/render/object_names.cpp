#include "mapview/render/object_names.h"

#include <algorithm>
#include <cstring>

#include "mapdb/config/map/layer_record.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/name_records.h"
#include "mapdb/search/record_search.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/render/style_entry_value.h"
#include "mapview/view/map_set.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

constexpr size_t kNameCharacters = kObjectNameSize - 1;
constexpr uint32_t kSlotMask = 0xFFFFFF;
constexpr uint32_t kLastRange = 256;  // a value byte of 0 names the 256th range

// The record index of an attribute record address (its slot counts from 1);
// false for slot 0.
bool RecordIndexOf(uint32_t address, uint32_t& index) {
  const uint32_t slot = address & kSlotMask;
  if (slot == 0) return false;
  index = slot - 1;
  return true;
}

static_assert(kObjectNameSize == AttributeTable::kLabelTextBytes);

// The label text of record index of the table into text, cut at 41
// characters; 1 when it is not empty. The table keeps what it read for the
// next render.
int ReadLabel(AttributeTable& table, uint32_t index, char* text, uint16_t& style) {
  char kept[kObjectNameSize];
  if (table.FindKeptLabel(index, kept, style)) {
    std::memcpy(text, kept, sizeof kept);
    return text[0] != '\0' ? 1 : 0;
  }
  SearchResult result;
  uint16_t group = 0;
  if (!table.GetLabelText(index, result, style, group)) return 0;
  char name[sizeof result.name + 1];
  const size_t n = strnlen(result.name, sizeof result.name);
  std::memcpy(name, result.name, n);
  name[n] = '\0';
  // Cut on a character boundary: a double-byte character is never split.
  CopyCut(text, kObjectNameSize, name, kNameCharacters);
  table.KeepLabel(index, text, style);
  return text[0] != '\0' ? 1 : 0;
}

// Whether the table is one of the current map set's attribute tables (a
// reference kept from an earlier render may name a table since closed).
bool IsLiveTable(const AttributeTable* table) {
  const MapSet* set = CurrentMapSet();
  const AttributeDatabase* database = set != nullptr ? set->AttributeDb : nullptr;
  if (table == nullptr || database == nullptr || database->Tables == nullptr) return false;
  for (uint16_t t = 0; t < database->TableCount(); ++t) {
    if (&database->Tables[t] == table) return true;
  }
  return false;
}

}  // namespace

AttributeTable* LabelTableForLayer(AttributeDatabase* database, uint16_t layerId) {
  return database != nullptr ? database->FindTableForLayer(layerId, false) : nullptr;
}

int ReadLabelName(AttributeTable* table, const VectorObject& object, char* text) {
  text[0] = '\0';
  uint16_t hasId = 0;
  const int32_t id = object.GetRecordId(&hasId);
  uint32_t index = 0;
  if (table == nullptr || hasId == 0 || id == kNoRecordId || !RecordIndexOf(uint32_t(id), index)) return 0;
  uint16_t style = 0;
  return ReadLabel(*table, index, text, style);
}

int ReadRecordName(AttributeTable* table, uint32_t recordId, char* text) {
  text[0] = '\0';
  uint32_t index = 0;
  if (!IsLiveTable(table) || !RecordIndexOf(recordId, index)) return 0;
  uint16_t style = 0;
  return ReadLabel(*table, index, text, style);
}

int GetObjectNameText(AttributeDatabase* database, int32_t nameId, uint16_t layerId, char* text, uint16_t& style,
                      uint8_t& kind) {
  text[0] = '\0';
  style = 0;
  kind = kNameLayerUnknown;
  AttributeTable* table = LabelTableForLayer(database, layerId);
  uint32_t index = 0;
  if (nameId == -1 || table == nullptr || !RecordIndexOf(uint32_t(nameId), index)) return 0;
  if (ReadLabel(*table, index, text, style) == 0) return 0;
  if (database->LayerTable != nullptr) {
    for (uint16_t i = 0; i < database->LayerCount; ++i) {
      if (database->LayerTable[i].LayerId == layerId) {
        kind = database->LayerTable[i].ObjectType;
        break;
      }
    }
  }
  return 1;
}

bool IsValuedPointShown(const AttributeTable* table, uint8_t value, uint8_t code) {
  if (table == nullptr || !table->Search) return true;
  return GetStyleEntryValue(table->Search.get(), value != 0 ? value : kLastRange, code) != 0;
}

}  // namespace ostrel
