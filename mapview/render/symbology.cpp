/*
 * Draws the map's point symbols with their labels, its line styles and its area fills. Points go
 * through a table whose entries pair a symbol, a text style and a draw function; those functions
 * share one signature, so a caller can fetch an entry and call its Draw without knowing the kind.
 * The table, the loaded icon and the global label styles are statics that live on between calls.
 * Drawing also changes the canvas's current symbol, text style and fill style, and nothing here
 * puts them back.
 */
#include "mapview/render/symbology.h"

#include <array>
#include <cstring>

#include "mapdb/config/icons/icon_set.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/canvas/map_text.h"
#include "mapview/canvas/polygon_fill.h"
#include "mapview/render/draw_styles.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/map_symbol_art.h"
#include "mapview/render/object_names.h"
#include "mapview/render/render_state.h"

namespace ostrel {
namespace {

constexpr uint16_t kBlack = 3;
// The largest x or y at which aligned text may start, itself included.
constexpr int32_t kMapImageLimit = 383;
constexpr uint8_t kCentredOnPoint = kAlignCentre | kAlignMiddle;

// The constant text styles of the point-symbol table: A draws nothing of
// its own, B and C keep the font and draw black with a halo.
const LabelTextStyle kStyleA{};
const LabelTextStyle kStyleB{0, nullptr, 0, 0, 1, kBlack};
const LabelTextStyle kStyleC{0, nullptr, 0, 0, 1, kBlack};

// The icon last loaded from an icon set (entry 30's symbol).
struct LoadedIcon {
  OwnedMapBitmap image, mask;
  // Holds pointers to the two bitmaps above, so it must be set again whenever they are replaced.
  MapSymbol symbol;
};

// A single static object, because the style table keeps the address of its symbol.
LoadedIcon& Loaded() {
  static LoadedIcon icon;
  return icon;
}

std::array<PointStyle, kPointStyleCount> BuildPointStyles() {
  std::array<PointStyle, kPointStyleCount> table{};
  for (uint16_t code = 0; code < kPointStyleCount; ++code) {
    // Each entry first gets the common defaults; the lines after the loop then override single
    // codes, so they must stay behind it.
    PointStyle& entry = table[code];
    entry.Symbol = BuiltInPointSymbol(code);
    entry.Draw = &DrawSymbolAndLabel;
    entry.TextStyle = &kStyleC;
    if (code == 2 || (code >= 5 && code <= 11)) entry.TextStyle = &kStyleA;
    if (code == 3 || code == 4) entry.TextStyle = &kStyleB;
  }
  // With a null text style, DrawStyledText writes in whatever font, colour and layout are current.
  table[0].TextStyle = nullptr;
  table[26].Draw = &DrawLabelOnly;
  table[27] = {-1, nullptr, nullptr, &NoDraw};
  table[28].Draw = table[29].Draw = &NoDraw;
  table[29].TextStyle = nullptr;  // set to the label styles below
  table[kLoadedIconStyle].Symbol = &Loaded().symbol;
  table[kAttributeLabelStyle].Draw = &DrawAttributeLabel;
  table[32].Draw = table[33].Draw = &DrawSymbolOnly;
  return table;
}

// The table is built once, but the global styles are fetched on each call: their addresses stay
// the same, and it is the fetch that refreshes their fonts.
std::array<PointStyle, kPointStyleCount>& PointStyles() {
  static std::array<PointStyle, kPointStyleCount> table = BuildPointStyles();
  // Codes 27 and 28 label in the second global style, 29 in the first; the
  // global styles follow the language's fonts.
  table[27].TextStyle = &GlobalLabelTextStyle(2);
  table[28].TextStyle = &GlobalLabelTextStyle(2);
  table[29].TextStyle = &GlobalLabelTextStyle(1);
  return table;
}

}  // namespace

// Rewrites the style in its own static slot and returns a reference to it, so a later call with
// the same number changes what earlier callers hold. Numbers outside 1 to 3 give the first style.
const LabelTextStyle& GlobalLabelTextStyle(int n) {
  static std::array<LabelTextStyle, 3> styles;
  const int k = n >= 1 && n <= 3 ? n - 1 : 0;
  LabelTextStyle& style = styles[size_t(k)];
  style = LabelTextStyle{0, k == 0 ? DefaultMapTextFont() : SecondMapTextFont(), 0, 0, 1, kBlack};
  return style;
}

const PointStyle& PointStyleEntry(uint32_t n) { return PointStyles()[n < kPointStyleCount ? n : 25]; }

const PointStyle& LabelTextDrawer() { return PointStyleEntry(kLabelTextStyleEntry); }

// On failure it returns before touching the loaded icon, so the previous one stays in use.
int LoadPointStyleIcon(int kind, int32_t n) {
  IconDescriptor descriptor{};
  gui::GuiBitmap image, mask;
  if (!LoadMapSymbolIcon(kind, n, &descriptor, &image, &mask)) return 0;
  LoadedIcon& icon = Loaded();
  icon.image = OwnedMapBitmap(image);
  icon.mask = OwnedMapBitmap(mask);
  // A mask counts only if it has pixels and matches the image's size; otherwise the symbol goes
  // without one.
  const bool hasMask = mask.width == image.width && mask.height == image.height && !mask.pixels.empty();
  icon.symbol = MapSymbol{&icon.image.Get(), hasMask ? &icon.mask.Get() : nullptr};
  if (icon.image.Get().width == 0) icon.symbol.image = nullptr;
  // The symbol's address is the same for every icon, so the pointer comparison in DrawSymbolAt
  // cannot notice that the bitmaps have changed.
  ResetPointBuffer();
  return 1;
}

// Returns 1 even if the text could not be drawn; DrawLabelOnly, by contrast, passes on the text's
// result.
int DrawSymbolAndLabel(uint16_t index, const MapSymbol* symbol, MapImagePoint point, const LabelTextStyle* style,
                       const char* text, MapImagePoint textPoint, const VectorObject*) {
  DrawSymbolAt(index, symbol, point);
  if (text != nullptr) DrawStyledText(style, text, textPoint, 0);
  return 1;
}

int DrawLabelOnly(uint16_t, const MapSymbol*, MapImagePoint, const LabelTextStyle* style, const char* text,
                  MapImagePoint textPoint, const VectorObject*) {
  return text != nullptr ? DrawStyledText(style, text, textPoint, 0) : 0;
}

int DrawSymbolOnly(uint16_t index, const MapSymbol* symbol, MapImagePoint point, const LabelTextStyle*, const char*,
                   MapImagePoint, const VectorObject*) {
  DrawSymbolAt(index, symbol, point);
  return 1;
}

// Ignores the style, text and text point it is handed: the name is read from the object and
// centred on the point itself.
int DrawAttributeLabel(uint16_t, const MapSymbol*, MapImagePoint point, const LabelTextStyle*, const char*,
                       MapImagePoint, const VectorObject* object) {
  if (object == nullptr) return 0;
  char name[kLabelTextSize];
  if (ReadLabelName(GetRenderState().labelTable, *object, name) == 0) return 0;
  return DrawStyledText(&GlobalLabelTextStyle(2), name, point, kCentredOnPoint);
}

int NoDraw(uint16_t, const MapSymbol*, MapImagePoint, const LabelTextStyle*, const char*, MapImagePoint,
           const VectorObject*) {
  return 0;
}

void DrawSymbolAt(uint16_t, const MapSymbol* symbol, MapImagePoint point) {
  if (symbol == nullptr) return;
  if (symbol != GetCurrentSymbol()) SetCurrentSymbol(symbol);
  DrawCachedSymbol(symbol, point);
}

ImageRect SymbolBoxAt(const MapSymbol* symbol, MapImagePoint point) {
  if (symbol == nullptr || symbol->image == nullptr) return {point.x, point.y, point.x, point.y};
  const int32_t w = symbol->image->width, h = symbol->image->height;
  // Clearing the lowest bit rounds left down to an even column. A 15 by 15 image at (101, 50)
  // gives 101 - 8 = 93, so left is 92, top is 42 and the box ends at (107, 57).
  const int32_t left = (point.x - (w + 1) / 2) & ~1, top = point.y - (h + 1) / 2;
  return {left, top, left + w, top + h};
}

int DrawStyledText(const LabelTextStyle* style, const char* text, MapImagePoint point, uint8_t alignment) {
  if (text == nullptr || SetTextPosition({point.x, point.y}) == 0) return 0;
  // The style must be applied before aligning, since AlignTextPoint measures with the current
  // font.
  if (style != nullptr) {
    if (style->Font != nullptr) SetTextFont(style->Font);
    SetMapTextColor(uint8_t(style->Color));
    SetTextLayout(style->Halo, style->Direction, style->BoxMode);
  }
  const int n = int(std::strlen(text));
  if (alignment != 0) {
    MapImagePoint moved = point;
    if (AlignTextPoint(text, moved, alignment) == 0 || SetTextPosition({moved.x, moved.y}) == 0) return 0;
  }
  return DrawMapText(text, n);
}

// Moves the point from an anchor to the text's top left corner. Text 41 wide and 12 high, centred
// both ways on (100, 60), starts at (80, 54). The point is changed even when the result is 0, and
// only this corner is tested, not the text's far end.
int AlignTextPoint(const char* text, MapImagePoint& point, uint8_t alignment) {
  TextStyle style;
  GetTextStyle(style);
  const int32_t width = MeasureTextWidth(text, int(std::strlen(text)));
  const int32_t height = style.font != nullptr ? style.font->height : 0;
  switch (alignment & 0x0F) {
    case kAlignCentre: point.x -= width / 2; break;
    case kAlignRight: point.x -= width; break;
    default: break;
  }
  switch (alignment & 0xF0) {
    case kAlignMiddle: point.y -= height / 2; break;
    case kAlignBottom: point.y -= height; break;
    default: break;
  }
  return point.x >= 0 && point.y >= 0 && point.x <= kMapImageLimit && point.y <= kMapImageLimit ? 1 : 0;
}

void DrawLineStyle(int index, const SurfaceLine& segment) {
  if (index < 0 || index >= kObjectLineStyleCount) return;
  const LineStyleEntry& entry = LineStyleTableEntry(uint32_t(index));
  if (entry.Width == 0) return;
  DrawStyledPolyline(segment.from, segment.to, entry.Width, entry.Strokes);
}

void DrawAreaStyle(uint16_t, const AreaStyle& style, const MapPolygon& polygon, int skipFirst) {
  if (style.Pairs == nullptr || style.Count == 0) return;
  auto colourOf = [](const AreaStylePair& pair) {
    return uint8_t(pair.Color == kCurrentColor ? GetForegroundColor() : pair.Color);
  };
  // A zero pattern here skips just the first pair, while in the loop below it ends the list:
  // patterns 0, 5, 0, 7 fill with 5 alone.
  if (skipFirst == 0 && style.Pairs[0].Pattern != 0) FillPolygonPattern(colourOf(style.Pairs[0]), style.Pairs[0].Pattern, polygon);
  for (uint16_t k = 1; k < style.Count; ++k) {
    if (style.Pairs[k].Pattern == 0) break;
    FillPolygonPattern(colourOf(style.Pairs[k]), style.Pairs[k].Pattern, polygon);
  }
}

void FillPolygonPattern(uint8_t color, uint16_t pattern, const MapPolygon& polygon) {
  FillStyle style;
  // Starts from the current fill style so that fields not set below keep their values.
  GetFillStyle(style);
  style.color = color;
  style.pattern = pattern;
  style.rasterMode = 0;
  SetFillStyle(style);
  FillMapPolygon(polygon);
}

}  // namespace ostrel
