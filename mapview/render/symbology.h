// The draw routines behind the renderer's style tables: the point-symbol
// table (34 point styles, each a routine with its symbol and label text
// style), the three label text styles, and the routines that turn a style
// into primitives: cached symbols, styled text with alignment, styled
// polylines and pattern-filled polygons. Everything draws into the current
// surface in screen pixels. GUI thread only.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/line_clipping.h"
#include "mapview/view/map_types.h"

namespace ostrel {

struct MapSymbol;
struct VectorObject;

// How a label's text is drawn: direction (0 horizontal), font (null keeps
// the current one), box mode, halo and logical colour.
struct LabelTextStyle {
  int32_t Direction = 0;
  const MapFont* Font = nullptr;
  int32_t Reserved = 0;
  uint16_t BoxMode = 0;
  uint16_t Halo = 0;
  uint16_t Color = 0;
};

// The label text styles 1 to 3: horizontal, box mode 0, halo, black; the
// first in the default map text font, the second and third in the second
// map text font of the current language. Outside 1..3: style 1.
const LabelTextStyle& GlobalLabelTextStyle(int n);

// A point routine: (style index, symbol, point, label text style, text,
// text point, object). The text and the object may be null.
using PointRoutine = int (*)(uint16_t index, const MapSymbol* symbol, MapImagePoint point, const LabelTextStyle* style,
                             const char* text, MapImagePoint textPoint, const VectorObject* object);

struct PointStyle {
  int16_t Marker = -1;
  const MapSymbol* Symbol = nullptr;
  const LabelTextStyle* TextStyle = nullptr;
  PointRoutine Draw = nullptr;
};

inline constexpr uint16_t kPointStyleCount = 34;
inline constexpr uint16_t kLoadedIconStyle = 30;    // the icon loaded from a map group's icon set
inline constexpr uint16_t kLabelTextStyleEntry = 26;
inline constexpr uint16_t kAttributeLabelStyle = 31;
inline constexpr uint16_t kSymbolOnlyStyle = 32;

// Entry n of the point-symbol table (0..33; any other n gives entry 25).
const PointStyle& PointStyleEntry(uint32_t n);
// Entry 30, whose symbol is the icon last loaded from an icon set: 1 when
// icon n of the set of that kind was loaded into it.
int LoadPointStyleIcon(int kind, int32_t n);
// The label text drawer (entry 26).
const PointStyle& LabelTextDrawer();

// Point routines.
int DrawSymbolAndLabel(uint16_t index, const MapSymbol* symbol, MapImagePoint point, const LabelTextStyle* style,
                       const char* text, MapImagePoint textPoint, const VectorObject* object);
int DrawLabelOnly(uint16_t index, const MapSymbol* symbol, MapImagePoint point, const LabelTextStyle* style,
                  const char* text, MapImagePoint textPoint, const VectorObject* object);
int DrawSymbolOnly(uint16_t index, const MapSymbol* symbol, MapImagePoint point, const LabelTextStyle* style,
                   const char* text, MapImagePoint textPoint, const VectorObject* object);
// The object's name from its attribute record, centred on the point in the
// second label text style.
int DrawAttributeLabel(uint16_t index, const MapSymbol* symbol, MapImagePoint point, const LabelTextStyle* style,
                       const char* text, MapImagePoint textPoint, const VectorObject* object);
int NoDraw(uint16_t index, const MapSymbol* symbol, MapImagePoint point, const LabelTextStyle* style,
           const char* text, MapImagePoint textPoint, const VectorObject* object);

// The symbol centred on the point, through the symbol cache (the index is
// not used); nothing for a null symbol.
void DrawSymbolAt(uint16_t index, const MapSymbol* symbol, MapImagePoint point);
// The pixels DrawSymbolAt covers (right and bottom excluded): the image
// centred on the point, its left on an even column; empty without an image.
ImageRect SymbolBoxAt(const MapSymbol* symbol, MapImagePoint point);

// Label alignment: low nibble 1 centred, 2 right-aligned (the point at the
// text's right end); high nibble 0x10 centred vertically, 0x20 bottom.
inline constexpr uint8_t kAlignCentre = 0x01, kAlignRight = 0x02, kAlignMiddle = 0x10, kAlignBottom = 0x20;
// Draws the text at the point in the style (0: no alignment); 1 when drawn.
int DrawStyledText(const LabelTextStyle* style, const char* text, MapImagePoint point, uint8_t alignment);
// Moves the point by the alignment in the current font; 0 when it falls
// outside the map image.
int AlignTextPoint(const char* text, MapImagePoint& point, uint8_t alignment);

// Line style n (0..37) along the segment with its strokes side by side;
// other indexes draw nothing.
void DrawLineStyle(int index, const SurfaceLine& segment);

// An area style: up to count pairs of a fill pattern and a colour (255:
// the current foreground colour); a pattern of 0 ends the list.
struct AreaStylePair {
  uint16_t Pattern = 0;
  uint16_t Color = 0;
};
struct AreaStyle {
  uint16_t Count = 0;
  const AreaStylePair* Pairs = nullptr;
};
inline constexpr uint16_t kCurrentColor = 255;

// Fills the polygon once per pair of the style (not the first with
// skipFirst). The index is not used.
void DrawAreaStyle(uint16_t index, const AreaStyle& style, const MapPolygon& polygon, int skipFirst);
// The polygon filled in the colour and pattern, raster mode 0.
void FillPolygonPattern(uint8_t color, uint16_t pattern, const MapPolygon& polygon);

}  // namespace ostrel
