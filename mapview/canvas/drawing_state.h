// The drawing state of the map primitives: the foreground and background
// colours, the current canvas surface, the current line, fill and text
// styles, the text position and the two style codes the renderer hands to
// its draw routines. Drawing code saves what it changes (GetLineStyle ...)
// and restores it before it returns. GUI thread only.
//
// Colours are logical colours 0..15 (the background colour too); the canvas
// maps them to its palette.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "platform/gui/base/gui_types.h"

namespace ostrel {

// The map's fonts are the kit's font records.
using MapFont = gui::GuiFont;

struct LineStyle {
  uint8_t width = 1;         // 0 and 1: one pixel; 2 or more: parallel lines
  uint8_t spare = 0;
  uint16_t pattern = 0xFFFF; // dash pattern
  uint8_t rasterMode = 0;
  uint8_t colorChoice = 0;   // non-zero: the background colour, else the foreground
};
static_assert(sizeof(LineStyle) == 6);
static_assert(offsetof(LineStyle, pattern) == 2);
static_assert(offsetof(LineStyle, rasterMode) == 4);

struct FillStyle {
  uint8_t mode = 2;
  uint8_t color = 3;         // logical colour
  uint8_t spare[2] = {};
  uint16_t pattern = 0;      // carried into the request; fills are solid
  uint8_t rasterMode = 0;
  uint8_t spare2 = 0;
};
static_assert(sizeof(FillStyle) == 8);
static_assert(offsetof(FillStyle, pattern) == 4);
static_assert(offsetof(FillStyle, rasterMode) == 6);

struct TextStyle {
  int32_t direction = 0;  // 0 horizontal; else reading upward (a quarter turn counter-clockwise)
  const MapFont* font = nullptr;
  int32_t reserved = 0;
  int32_t boxMode = 0;    // 0 none; 2..5 a box behind the text
  int32_t halo = 0;       // 1: first drawn offset by one pixel in logical colour 0
  uint8_t color = 0;      // logical colour
  uint8_t transparent = 0;
  uint8_t inverse = 0;    // swap the foreground and background colours
  uint8_t spare = 0;
};

struct DrawingState {
  const std::array<SurfaceRect, kSurfaceCount>* surfaces = &kSurfaceTable;
  int32_t elevationDefault = 5;
  int32_t classificationDefault = 10;
  TextStyle textStyle;
  LineStyle lineStyle;
  FillStyle fillStyle;
  uint16_t colorModeWord = 1;
  uint8_t lineStyleCode = 0;
  uint8_t areaStyleCode = 0;
  uint8_t currentSurface = 0;     // 0..5; drawing code sets it and restores it
  uint8_t foregroundColor = 3;
  uint8_t backgroundColor = 0;
  SurfacePoint textPosition;

  const SurfaceRect& Surface() const { return (*surfaces)[currentSurface < kSurfaceCount ? currentSurface : 0]; }
};

DrawingState& GetDrawingState();

// Sets the current surface and gives back the previous one.
uint8_t SetCurrentSurface(uint8_t surface);
uint8_t GetCurrentSurface();

// Colours. Setting the foreground colour also puts it into the request
// block's colour nibble, keeping its raster mode.
uint8_t GetForegroundColor();
void SetForegroundColor(uint8_t color);
uint8_t GetBackgroundColor();
void SetBackgroundColor(uint8_t color);

// Styles, copied in and out.
void SetLineStyle(const LineStyle& style);
void GetLineStyle(LineStyle& style);
void SetFillStyle(const FillStyle& style);
void GetFillStyle(FillStyle& style);
// Nothing and null for a record without a font. Otherwise the box mode
// becomes 0 and the halo flag 1 when the transparent flag is 0 (else 0),
// the foreground colour becomes the record's colour, and the font is
// returned.
const MapFont* SetTextStyle(const TextStyle& style);
void GetTextStyle(TextStyle& style);
void SetTextFont(const MapFont* font);
// The map's two text fonts of the current language: the default one (the
// 13-pixel bold map label font) and the second one (14 pixels).
const MapFont* DefaultMapTextFont();
const MapFont* SecondMapTextFont();
// The font of everything the map's label pass writes (place, road, area and
// point names, street names, contour values) in the current language: the
// second map text font. The renderer sets it itself, so that a view's
// labels never depend on the font a screen left in the drawing state.
const MapFont* MapLabelTextFont();
void SetMapTextColor(uint8_t color);
void SetTextLayout(int32_t halo, int32_t direction, int32_t boxMode);
void SetLineStyleCode(uint8_t code);
uint8_t GetLineStyleCode();
void SetAreaStyleCode(uint8_t code);
uint8_t GetAreaStyleCode();

// The text position, relative to the current surface. SetTextPosition
// refuses (0, no change) a point outside the surface's limits.
int SetTextPosition(SurfacePoint point);
void GetTextPosition(SurfacePoint& point);
bool IsPointInSurface(SurfacePoint point);

// Width in pixels of the first n bytes of a text (up to its NUL) in the
// current text style's font, as a 16-bit value; 0 without a font. Double-
// byte characters count as one where double-byte text is active.
uint16_t MeasureTextWidth(const char* text, int n);
uint16_t GetAverageCharWidth();
// Whether a text in the font pairs double-byte characters.
bool IsDoubleByteMapText(const MapFont* font);
uint16_t GetAverageLowerCharWidth();

// Saves the current surface, line style and foreground colour, selects the
// surface, and restores all three when the scope ends.
class DrawingStateScope {
 public:
  explicit DrawingStateScope(uint8_t surface);
  ~DrawingStateScope();
  DrawingStateScope(const DrawingStateScope&) = delete;
  DrawingStateScope& operator=(const DrawingStateScope&) = delete;

 private:
  uint8_t surface_;
  uint8_t colour_;
  LineStyle line_;
};

// Logical colour values (0x0RGB): the value of one colour is stored in the
// request block and its colour map entry rebuilt, so the new colour reaches
// the drawing at once.
void SetLogicalColorValue(uint8_t color, uint16_t value);
uint16_t GetDefaultColorValue(uint8_t color);
extern const std::array<uint16_t, 16> kDefaultLogicalColorValues;

struct ViewAspect {
  int32_t shortSide = 0;
  int32_t longSide = 0;
  double ratio = 0;
  double inverse = 0;
  int32_t words[4] = {};
};
void ComputeViewAspect(ViewAspect& aspect);

// Fills the whole canvas with black through a block request.
void ClearCanvasBitmap();

// Start-up of the drawing layer: request controller state, colours,
// styles, the drawing layers, and the cleared screen surfaces.
void InitDrawingState();

}  // namespace ostrel
