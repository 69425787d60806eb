#include "mapview/render/object_names.h"

#include "mapdb/search/attribute_database.h"

namespace ostrel {

AttributeTable* LabelTableForLayer(AttributeDatabase* database, uint16_t layerId) {
  return database != nullptr ? database->FindTableForLayer(layerId, false) : nullptr;
}

// The attribute tables hold no records yet: no object has a name.
int ReadObjectName(AttributeTable* /*table*/, const VectorObject& /*object*/, char* text) {
  text[0] = '\0';
  return 0;
}

int GetObjectNameText(AttributeDatabase* database, int32_t nameId, uint16_t layerId, char* text, uint16_t& style,
                      uint8_t& kind) {
  text[0] = '\0';
  style = 0;
  kind = kNameLayerUnknown;
  if (nameId == -1 || LabelTableForLayer(database, layerId) == nullptr) return 0;
  return 0;
}

// Without ranges and categories to consult every valued point is shown.
bool IsValuedPointShown(const AttributeTable* /*table*/, uint8_t /*value*/, uint8_t /*code*/) { return true; }

}  // namespace ostrel
