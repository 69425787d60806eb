/*
 * Lays out one run of text on the current surface and draws it as points through the shared
 * graphics request block. DrawMapText settles the colours, works out a box cut to the surface,
 * fills it if the style asks for one, then decodes characters and moves a pen along the box until
 * text or room runs out. DrawGlyph works in distances along and across the text, and TextPlacement
 * turns these into canvas points, so one loop serves both directions. The box has to be filled
 * before the glyphs, or it would cover them.
 */
#include "mapview/canvas/map_text.h"

#include <algorithm>
#include <cstring>

#include "mapview/canvas/canvas_observer.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/canvas/map_canvas.h"
#include "platform/gui/text/font_chain.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel {
namespace {

constexpr uint8_t kHaloColor = 0;
constexpr uint8_t kBlack = 3;
constexpr uint8_t kGray = 2;

// The raster mode of a box mode's fill.
uint8_t BoxRasterMode(int32_t boxMode) {
  switch (boxMode) {
    case 2:
    case 4: return kRasterMask;
    case 3: return kRasterTransparent;
    case 5: return kRasterXor;
    default: return kRasterCopy;
  }
}

// Where the text goes on the canvas: the box's corners and how glyph pixels
// (along, across) map onto it.
struct TextPlacement {
  CanvasPoint origin;    // horizontal: the box's top-left; vertical: its bottom-left
  bool vertical = false;

  // Upward text turns the glyph a quarter: with the origin at (10, 50), along 3 and across 2 give
  // (12, 47).
  CanvasPoint At(int32_t along, int32_t across) const {
    return vertical ? CanvasPoint{origin.x + across, origin.y - along} : CanvasPoint{origin.x + along, origin.y + across};
  }
};

// The set bits of a glyph's first `width` columns as one-point requests,
// shifted by (dx, dy); whole zero bytes are skipped eight pixels at a time.
void DrawGlyph(const gui::GlyphRef& glyph, int rows, int width, int32_t pen, const TextPlacement& place, int dx,
               int dy, uint8_t color) {
  GraphicsOpRequest& request = GetGraphicsRequest();
  SetRequestColorMode(request, color, kRasterCopy);
  request.pattern = 0xFFFF;
  PointRequestSeries points;
  for (int row = 0; row < rows; ++row) {
    const uint8_t* bits = glyph.font->strip + size_t(row) * glyph.font->bytesPerLine;
    for (int col = 0; col < width;) {
      const int bit = glyph.column + col;
      // The skip needs a byte boundary and eight columns left within width. For a glyph at strip
      // column 5 with width 12, columns 0 to 2 are tested singly, then byte 1 can be skipped as a
      // whole.
      if ((bit & 7) == 0 && col + 8 <= width && bits[bit >> 3] == 0) {
        col += 8;
        continue;
      }
      if (bits[bit >> 3] & (0x80 >> (bit & 7))) {
        CanvasPoint p = place.At(pen + col, row);
        p.x += dx;
        p.y += dy;
        points.Add(p);
      }
      ++col;
    }
  }
}

}  // namespace

void FillTextBox(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint8_t color, uint8_t rasterMode) {
  const SurfaceRect& surface = GetDrawingState().Surface();
  GraphicsOpRequest& request = GetGraphicsRequest();
  SetRequestColorMode(request, color, rasterMode);
  request.pattern = 0xFFFF;
  // Lines along the longer side keep the number of requests low: a box of 100 x 16 pixels takes
  // 16, not 100. Both ends are inclusive, and a square box is filled by columns.
  if (x1 - x0 > y1 - y0) {
    for (int32_t y = y0; y <= y1; ++y) {
      ExecuteLineRequest(SurfaceToCanvas({x0, y}, surface), SurfaceToCanvas({x1, y}, surface));
    }
  } else {
    for (int32_t x = x0; x <= x1; ++x) {
      ExecuteLineRequest(SurfaceToCanvas({x, y0}, surface), SurfaceToCanvas({x, y1}, surface));
    }
  }
}

int DrawMapText(const char* text, int n) {
  const DrawingState& state = GetDrawingState();
  const TextStyle& style = state.textStyle;
  const MapFont* font = style.font;
  const uint16_t count = uint16_t(n);
  const SurfacePoint at = state.textPosition;
  if (text == nullptr || font == nullptr || count == 0 || !IsPointInSurface(at)) return 0;

  uint8_t textColor = state.foregroundColor, boxColor = state.backgroundColor;
  if (style.inverse) std::swap(textColor, boxColor);
  // Tested after the inverse swap, so it sees the colour really used: text in the halo's own
  // colour would merge with it and turns black, unless the box is black.
  if (style.halo && textColor == kHaloColor && boxColor != kBlack) textColor = kBlack;
  if (style.boxMode == 2 && boxColor == 0) boxColor = kGray;

  const int32_t right = SurfaceRightLimit(state.currentSurface);
  const int32_t bottom = SurfaceBottomLimit(state.currentSurface);
  const int32_t width = MeasureTextWidth(text, count);
  const bool vertical = style.direction != 0;
  int32_t x0 = at.x, x1, y0, y1;
  if (!vertical) {
    // x1 is inclusive, so an uncut box is one column wider than the text: width 40 at x = 10 ends
    // at 50. Upward boxes have exactly width rows.
    x1 = std::min(at.x + width, right);
    y0 = at.y;
    y1 = at.y + font->height - 1;
    if (y1 > bottom) return 0;
  } else {
    x1 = at.x + font->height - 1;
    if (x1 > right) return 0;
    y0 = std::max(at.y - width + 1, 0);
    y1 = at.y;
  }
  if (CanvasObserver* observer = CurrentCanvasObserver()) {
    const MapCanvas& canvas = GetMapCanvas();
    CanvasObserver::TextLook look;
    look.font = font;
    look.upward = vertical;
    look.halo = style.halo != 0;
    look.box = style.boxMode != 0;
    look.colour = canvas.LogicalPixel(textColor);
    look.haloColour = canvas.LogicalPixel(kHaloColor);
    look.boxColour = canvas.LogicalPixel(boxColor);
    observer->Text(state.currentSurface, vertical ? SurfacePoint{x0, y1} : SurfacePoint{x0, y0}, text, count, look);
  }
  if (style.boxMode != 0) FillTextBox(x0, x1, y0, y1, boxColor, BoxRasterMode(style.boxMode));

  const SurfaceRect& surface = state.Surface();
  TextPlacement place;
  place.vertical = vertical;
  place.origin = vertical ? SurfaceToCanvas({x0, y1}, surface) : SurfaceToCanvas({x0, y0}, surface);
  const int32_t room = vertical ? y1 - y0 + 1 : x1 - x0 + 1;
  // The search stops after count bytes, so the text needs no NUL when n covers it exactly.
  const void* nul = std::memchr(text, 0, count);
  const int length = nul ? int(static_cast<const char*>(nul) - text) : count;
  const bool doubleByte = IsDoubleByteMapText(font);
  int32_t pen = 0;
  for (int i = 0; i < length && pen < room;) {
    const gui::DecodedChar c = gui::DecodeCharAt(text + i, length - i, doubleByte);
    i += c.bytes;
    gui::GlyphRef glyph;
    // A character without a glyph takes no room; i has already moved past it, so the loop goes on.
    if (!gui::FindGlyph(font, c, glyph)) continue;
    // Rows are held to the height the box was laid out for, even if the glyph's own font is
    // taller.
    const int rows = std::min<int>(glyph.font->height, font->height);
    const int cut = std::min<int32_t>(glyph.width, room - pen);
    // The halo is the same glyph one pixel further along and across, which for upward text means x
    // + 1 and y - 1. It goes first so that the text stays on top.
    if (style.halo) DrawGlyph(glyph, rows, cut, pen, place, 1, vertical ? -1 : 1, kHaloColor);
    DrawGlyph(glyph, rows, cut, pen, place, 0, 0, textColor);
    pen += glyph.width;
  }
  return 1;
}

}  // namespace ostrel
