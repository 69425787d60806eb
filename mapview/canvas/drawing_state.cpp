/*
 * Holds the one drawing state that the map primitives read, and keeps the shared graphics request
 * in step with it where both carry a value, such as the foreground colour. InitDrawingState sets
 * up both, resets the layers and clears the surfaces. After that, drawing code changes the state
 * through the setters and restores it itself or through DrawingStateScope. Text measuring and the
 * text position depend on the font and surface that are current at the time of the call.
 */
#include "mapview/canvas/drawing_state.h"

#include <algorithm>
#include <cstring>

#include "frame/language/font_roles.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_symbols.h"
#include "platform/gui/text/font_chain.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel {
namespace {

// The map label font slots of the two map text fonts.
constexpr int kDefaultMapTextFontSlot = 0;
constexpr int kSecondMapTextFontSlot = 2;

}  // namespace

// Four bits each of red, green and blue: entry 4, 0x00F, is full blue, and entries 3 and 0, the
// starting foreground and background, are black and white.
const std::array<uint16_t, 16> kDefaultLogicalColorValues = {
    0xFFF, 0x444, 0x221, 0x000, 0x00F, 0x080, 0x008, 0xF00, 0xFF0, 0xB40, 0x0FF, 0x722, 0xFE4, 0x8F3, 0x600, 0xF0F,
};

DrawingState& GetDrawingState() {
  static DrawingState state;
  return state;
}

uint8_t SetCurrentSurface(uint8_t surface) {
  DrawingState& state = GetDrawingState();
  const uint8_t previous = state.currentSurface;
  // An unknown surface selects surface 0 instead of being refused, so the limits and rectangles
  // looked up later stay within the table.
  state.currentSurface = surface < kSurfaceCount ? surface : 0;
  return previous;
}

uint8_t GetCurrentSurface() { return GetDrawingState().currentSurface; }

uint8_t GetForegroundColor() { return GetDrawingState().foregroundColor; }

// The colour lives in two places. Writing the field of the state alone would leave the request
// block with the previous colour.
void SetForegroundColor(uint8_t color) {
  GetDrawingState().foregroundColor = color;
  GraphicsOpRequest& request = GetGraphicsRequest();
  SetRequestColorMode(request, color, RequestRasterMode(request));
}

uint8_t GetBackgroundColor() { return GetDrawingState().backgroundColor; }

void SetBackgroundColor(uint8_t color) { GetDrawingState().backgroundColor = color; }

void SetLineStyle(const LineStyle& style) { GetDrawingState().lineStyle = style; }

void GetLineStyle(LineStyle& style) { style = GetDrawingState().lineStyle; }

void SetFillStyle(const FillStyle& style) { GetDrawingState().fillStyle = style; }

void GetFillStyle(FillStyle& style) { style = GetDrawingState().fillStyle; }

// Box mode and halo in the given record are overwritten, so a caller that wants its own values has
// to call SetTextLayout afterwards.
const MapFont* SetTextStyle(const TextStyle& style) {
  if (style.font == nullptr) return nullptr;
  TextStyle applied = style;
  applied.boxMode = 0;
  applied.halo = style.transparent == 0 ? 1 : 0;
  SetForegroundColor(applied.color);
  GetDrawingState().textStyle = applied;
  return applied.font;
}

void GetTextStyle(TextStyle& style) { style = GetDrawingState().textStyle; }

void SetTextFont(const MapFont* font) { GetDrawingState().textStyle.font = font; }

const MapFont* DefaultMapTextFont() { return MapLabelFont(kDefaultMapTextFontSlot); }

const MapFont* SecondMapTextFont() { return MapLabelFont(kSecondMapTextFontSlot); }

const MapFont* MapLabelTextFont() { return SecondMapTextFont(); }

// Goes through SetTextStyle, so it also changes the foreground colour, clears the box mode and
// derives the halo again. Without a current font it changes nothing.
void SetMapTextColor(uint8_t color) {
  TextStyle style;
  GetTextStyle(style);
  style.color = color;
  SetTextStyle(style);
}

void SetTextLayout(int32_t halo, int32_t direction, int32_t boxMode) {
  TextStyle& style = GetDrawingState().textStyle;
  style.halo = halo;
  style.direction = direction;
  style.boxMode = boxMode;
}

void SetLineStyleCode(uint8_t code) { GetDrawingState().lineStyleCode = code; }
uint8_t GetLineStyleCode() { return GetDrawingState().lineStyleCode; }
void SetAreaStyleCode(uint8_t code) { GetDrawingState().areaStyleCode = code; }
uint8_t GetAreaStyleCode() { return GetDrawingState().areaStyleCode; }

bool IsPointInSurface(SurfacePoint point) {
  const uint8_t surface = GetDrawingState().currentSurface;
  // Both limits are inclusive: on a screen surface (239, 319) is inside and (240, 0) is not.
  return point.x >= 0 && point.x <= SurfaceRightLimit(surface) && point.y >= 0 &&
         point.y <= SurfaceBottomLimit(surface);
}

int SetTextPosition(SurfacePoint point) {
  // The test uses the surface current at this moment; selecting another surface later neither
  // checks nor converts the stored point.
  if (!IsPointInSurface(point)) return 0;
  GetDrawingState().textPosition = point;
  return 1;
}

void GetTextPosition(SurfacePoint& point) { point = GetDrawingState().textPosition; }

uint16_t MeasureTextWidth(const char* text, int n) {
  const MapFont* font = GetDrawingState().textStyle.font;
  if (text == nullptr || font == nullptr || n <= 0) return 0;
  // The NUL is looked for within n bytes only, so the text needs no terminator when n gives its
  // length.
  const void* nul = std::memchr(text, 0, size_t(n));
  const int length = nul ? int(static_cast<const char*>(nul) - text) : n;
  const bool doubleByte = IsDoubleByteMapText(font);
  uint16_t width = 0;
  for (int at = 0; at < length;) {
    const gui::DecodedChar c = gui::DecodeCharAt(text + at, length - at, doubleByte);
    gui::GlyphRef glyph;
    // A character without a glyph adds no width but is still stepped over. The sum is kept to 16
    // bits and wraps above 65535.
    if (gui::FindGlyph(font, c, glyph)) width = uint16_t(width + glyph.width);
    at += c.bytes;
  }
  return width;
}

bool IsDoubleByteMapText(const MapFont* font) { return font != nullptr && font->type != 2 && gui::DoubleByteTextActive(); }

// The shift by 3 divides by the 8 characters measured and drops the remainder, so a total of 60
// gives 7. A sample of another length would need another divisor.
uint16_t GetAverageCharWidth() { return uint16_t(MeasureTextWidth("ABCDEFGH", 8) >> 3); }

uint16_t GetAverageLowerCharWidth() { return uint16_t(MeasureTextWidth("ABcdefg ", 8) >> 3); }

void SetLogicalColorValue(uint8_t color, uint16_t value) {
  // Only the low four bits select the colour, so 0x13 changes colour 3.
  const uint8_t c = color & 0x0F;
  GetGraphicsRequest().controller.logicalColors[c] = value;
  GetMapCanvas().SetColorMapEntry(c, value);
}

uint16_t GetDefaultColorValue(uint8_t color) { return kDefaultLogicalColorValues[color & 0x0F]; }

void ComputeViewAspect(ViewAspect& aspect) {
  const SurfaceRect& screen = kSurfaceTable[kSurfaceScreenSpace];
  aspect.shortSide = std::min(screen.right, screen.bottom);
  aspect.longSide = std::max(screen.right, screen.bottom);
  aspect.ratio = double(aspect.shortSide) / aspect.longSide;
  aspect.inverse = double(aspect.longSide) / aspect.shortSide;
  aspect.words[0] = 0;
  aspect.words[1] = 0;
  aspect.words[2] = 4096;
  aspect.words[3] = 0;
}

void ClearCanvasBitmap() {
  GraphicsOpRequest& request = GetGraphicsRequest();
  // Source and target are the same block, so the exclusive-or combines each pixel with itself and
  // leaves 0, whatever was there before.
  request.sourceX = request.sourceY = request.targetX = request.targetY = 0;
  request.width = MapCanvas::kWidth;
  request.height = MapCanvas::kHeight;
  SetRequestColorMode(request, RequestColor(request), kRasterXor);
  request.opcode = kOpBlockMove;
  ExecuteGraphicsRequest();
}

void InitDrawingState() {
  DrawingState& state = GetDrawingState();
  state.surfaces = &kSurfaceTable;
  ResetPointBuffer();

  GraphicsControllerState& controller = GetGraphicsRequest().controller;
  // The whole controller state is replaced first, so the assignments that follow start from its
  // defaults and nothing set earlier survives.
  controller = GraphicsControllerState{};
  controller.linePattern = 0xFFFF;
  controller.colorModeWord = 1;
  controller.alignMaskX = -2;
  controller.alignMaskY = -1;
  controller.alignX = 2;
  controller.alignY = 1;
  controller.maskComposition = kRasterMask;
  controller.spriteComposition = kRasterTransparent;
  for (int c = 0; c < kLogicalColorCount; ++c) controller.logicalColors[c] = kDefaultLogicalColorValues[size_t(c)];

  state.elevationDefault = 5;
  state.classificationDefault = 10;
  state.colorModeWord = controller.colorModeWord;
  // Done through the setter and not the field, so that the request block takes colour 3 as well.
  SetForegroundColor(3);
  SetBackgroundColor(0);
  state.textStyle = TextStyle{};

  state.lineStyleCode = 0;
  state.areaStyleCode = 0;
  state.lineStyle = LineStyle{};
  state.fillStyle = FillStyle{};

  state.currentSurface = kSurfaceCursorScreen;
  // Drops all layers and advances their generation, so ids kept from before a repeated start-up
  // have to be made anew.
  ResetDrawingLayers();

  ClearScreenSurface();
  for (uint8_t surface : {kSurfaceScreen, kSurfaceMapImage, kSurfaceSprites}) {
    // ClearCurrentSurface takes its surface from the state, so each one is selected first. The
    // last one, kSurfaceSprites, is still current when this function returns.
    state.currentSurface = surface;
    ClearCurrentSurface();
  }
  state.textPosition = SurfacePoint{kSurfaceTable[kSurfaceScreenSpace].left, kSurfaceTable[kSurfaceScreenSpace].top};
}

// SetCurrentSurface selects the new surface and returns the old one in a single step, so surface_
// holds what the destructor has to restore. Fill style, text style and background colour are not
// saved. Scopes may be nested, since each puts back what it found.
DrawingStateScope::DrawingStateScope(uint8_t surface)
    : surface_(SetCurrentSurface(surface)), colour_(GetForegroundColor()) {
  GetLineStyle(line_);
}

DrawingStateScope::~DrawingStateScope() {
  SetLineStyle(line_);
  SetForegroundColor(colour_);
  SetCurrentSurface(surface_);
}

}  // namespace ostrel
