// What the renderer reads of the attribute database: the attribute table of
// a layer, the names of objects and text objects, and whether a valued
// point's range and category are shown. Names are cut at 41 characters;
// a missing database, table, record or layer gives no text.
// A name identifier and an object's record identifier are record
// addresses in the layer's attribute table (record index = slot - 1).
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

class AttributeDatabase;
class AttributeTable;
struct VectorObject;

inline constexpr uint8_t kNameLayerUnknown = 255;
inline constexpr size_t kObjectNameSize = 42;  // 41 characters and a NUL

// The attribute table of the layer with that id, or null.
AttributeTable* LabelTableForLayer(AttributeDatabase* database, uint16_t layerId);
// The name of the object's attribute record into text (42 bytes); 1 when
// a name that is not empty was read (at most 41 characters).
int ReadLabelName(AttributeTable* table, const VectorObject& object, char* text);
// The name of the attribute record address in the table, as
// ReadLabelName; 0 (no text) unless the table is one of the current map
// set's, so a reference kept past the closing of its table reads nothing.
int ReadRecordName(AttributeTable* table, uint32_t recordId, char* text);
// The name (and its style code) of a name identifier under the layer id;
// kind is the object type of that layer (255 when the database does not
// list it). 1 when a name was read.
int GetObjectNameText(AttributeDatabase* database, int32_t nameId, uint16_t layerId, char* text, uint16_t& style,
                      uint8_t& kind);
// Whether a valued point of that value byte (range; 0 the 256th) and
// semantic code (category) is drawn: the shown flags of a categorised
// table; always for a table without categories or without a table.
bool IsValuedPointShown(const AttributeTable* table, uint8_t value, uint8_t code);

}  // namespace ostrel
