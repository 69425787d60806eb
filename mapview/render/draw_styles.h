// The draw styles of map objects: the line styles (39, index = line code),
// the fill patterns (21, index = fill code), the flags of the line semantic
// codes that get segment labels instead of street names, and the draw-kind
// table that picks the draw operation of an object by its type code. The
// draw operations (draw_objects.h) read the render state.
#pragma once
#include <cstdint>

#include "mapview/canvas/map_lines.h"
#include "mapview/render/symbology.h"

namespace ostrel {

struct MapTransform;
struct VectorObject;

inline constexpr int kLineStyleCount = 39;
inline constexpr int kObjectLineStyleCount = 38;  // codes the renderer picks; 38 outlines areas only
inline constexpr int kFillStyleCount = 21;
inline constexpr uint8_t kDefaultLineCode = 19;
inline constexpr uint8_t kOutlineOnlyFill = 8;
inline constexpr uint8_t kSolidFill = 2;

// A line's width in pixel rows and its strokes, outermost first.
struct LineStyleEntry {
  uint8_t Width = 0;
  const StyledLineRecord* Strokes = nullptr;
};
// Entry n of the line styles; beyond the table, entry 0 (no line).
const LineStyleEntry& LineStyleTableEntry(uint32_t n);

// A fill pattern: its area style (pattern and colour), whether it fills
// at all (fill 9 draws nothing), and the line code of its outline (0: no
// outline).
struct FillStyleEntry {
  AreaStyle Style;
  bool NoDraw = false;
  uint8_t OutlineCode = 0;
};
// Entry n of the fill patterns; beyond the table, entry 0 (nothing).
const FillStyleEntry& FillStyleTableEntry(uint32_t n);

// Whether a line of that semantic code is labelled by segments rather than
// with its street name (codes below 128).
bool IsSegmentLabelCode(uint32_t code);

// An object draw operation.
using ObjectDrawOp = void (*)(VectorObject& object, const MapTransform& transform);
// A layer category predicate (layer index into the map set's table).
using LayerCategoryTest = int (*)(uint16_t layer);

inline constexpr int kDrawKindCount = 18;
struct DrawKindTable {
  ObjectDrawOp AxisAligned[kDrawKindCount];  // areas clipped in map units first
  ObjectDrawOp Rotated[kDrawKindCount];      // areas clipped on the screen
  LayerCategoryTest Categories[kDrawKindCount];
};
extern const DrawKindTable kDrawKinds;

}  // namespace ostrel
