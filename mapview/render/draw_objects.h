// The draw operations of map objects, chosen by type code through the
// draw-kind table: point symbols (11), filled areas (12), patterned lines
// (13), boxed texts (15) and valued points (16). They draw into the map
// image in the styles the draw loop chose for the current layer (the render
// state) and turn what they draw into label candidates: dynamic labels for
// the label manager and street names for the street-name labeler.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "mapview/view/map_types.h"

namespace ostrel {

class AttributeTable;
struct LabelRecord;
struct MapTransform;
struct NameTable;
struct VectorObject;

inline constexpr uint32_t kAreaFillLimit = 5000;  // parts + points beyond this are not filled
inline constexpr uint16_t kAreaPollCount = 100;   // rings between polls while outlining

// The distance between two layer coordinates, which need not fit 32 bits.
inline int64_t Gap(int32_t a, int32_t b) { return std::llabs(int64_t(a) - b); }

void DrawPointObject(VectorObject& object, const MapTransform& transform);
void DrawValuedPoint(VectorObject& object, const MapTransform& transform);
void DrawLineObject(VectorObject& object, const MapTransform& transform);
// clipFirst: the area is clipped against the visible rectangle in map
// units before it is converted (an axis-aligned view); else on the screen.
void DrawAreaObject(VectorObject& object, const MapTransform& transform, int clipFirst);
void DrawTextObject(VectorObject& object, const MapTransform& transform);

// The label candidates of the line just drawn (its label points).
void PlaceLineLabels(VectorObject& object, const MapTransform& transform);
// Fills a label record with the object's name: deferred (the attribute
// table and record) when it holds no text yet, else its box is sized. 1
// when filled; 0 without an attribute table or an attribute record.
int BuildObjectLabel(AttributeTable* table, const VectorObject& object, LabelRecord& record);
// A semantic code through the current layer's name table: the category of
// pair (code), the code itself beyond the pairs, 0 without a table.
uint16_t MapLabelSemCode(uint32_t code);
// The label priority of a code: its category when below 255, else 255.
uint8_t LabelPriorityForCode(const NameTable* table, uint32_t code);

// Where a text box of the size lands in an object's screen box, by the
// boxed point's alignment byte (bits 0-2 position, bit 3 no margins, bits
// 4-7 + 1 the fraction in seventeenths): its top-left corner.
MapImagePoint PlaceTextInBox(const ImageRect& box, int32_t textWidth, int32_t textHeight, uint8_t alignment);

// The screen bounding box of an object's box.
ImageRect ObjectScreenBox(const VectorObject& object);

}  // namespace ostrel
