// GuiDisplay: text width and text drawing in the kit's font record form,
// double-byte aware (see text_codec.h and font_chain.h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gui/core/display.h"
#include "platform/gui/core/display_state.h"
#include "platform/gui/text/font_chain.h"
#include "platform/gui/text/text_codec.h"
#include "platform/gui/core/text_fit_check.h"

namespace ostrel::gui {

namespace {

// The number of bytes to walk: count, or up to the terminating zero.
int TextLength(const char* text, int count) {
  if (count >= 0) {
    const void* nul = std::memchr(text, 0, size_t(count));
    return nul ? int(static_cast<const char*>(nul) - text) : count;
  }
  return int(std::strlen(text));
}

// Fonts of type 2 have no double-byte handling.
bool UsesDoubleByte(const GuiFont* font) { return font->type != 2 && DoubleByteTextActive(); }

bool GlyphBit(const GlyphRef& g, int row, int x) {
  const int col = g.column + x;
  return (g.font->strip[size_t(row) * g.font->bytesPerLine + size_t(col >> 3)] & (0x80 >> (col & 7))) != 0;
}

// The text-fit check of a text drawn at (x, y) into the clip: the extent of
// its glyph pixels, and whether one of them lies past the clip where the
// clip is the box (inside the area being repainted, or past the target).
// A glyph of a chained record taller than the text's font draws only the
// font's rows: its ink below them is cut by the text's own line.
void CheckTextFit(int x, int y, const char* text, int length, const GuiFont* font, bool doubleByte,
                  const GuiRect& clip, const GuiRect& target, bool toBitmap, GuiColor colour,
                  const uint32_t* surface) {
  const GuiRect painted = toBitmap ? target : TextFitPaintArea();
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  bool cut = false;
  // The glyph pixels that reach the screen, for its record of which text
  // each pixel shows.
  static std::vector<std::pair<int, int>> shown;
  shown.clear();
  int64_t pen = x;
  for (int at = 0; at < length;) {
    const DecodedChar c = DecodeCharAt(text + at, length - at, doubleByte);
    at += c.bytes;
    GlyphRef g;
    if (!FindGlyph(font, c, g)) continue;
    for (int row = 0; row < g.font->height; ++row) {
      for (int col = 0; col < g.width; ++col) {
        if (!GlyphBit(g, row, col)) continue;
        const int64_t px = pen + col, py = int64_t(y) + row;
        left = std::min(left, px);
        right = std::max(right, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
        if (row >= font->height) cut = true;
        const bool inClip = px >= clip.left && px <= clip.right && py >= clip.top && py <= clip.bottom;
        const bool inTarget = px >= target.left && px <= target.right && py >= target.top && py <= target.bottom;
        const bool inPainted = px >= painted.left && px <= painted.right && py >= painted.top && py <= painted.bottom;
        if (!inClip && (inPainted || !inTarget)) cut = true;
        if (inClip && inTarget && !toBitmap && row < font->height) shown.emplace_back(int(px), int(py));
      }
    }
    pen += g.width;
  }
  if (left > right) return;  // no glyph pixels
  const auto clamp16 = [](int64_t v) { return int(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
  NoteDrawnText(text, length, clip, GuiRect(clamp16(left), clamp16(top), clamp16(right), clamp16(bottom)), cut,
                toBitmap);
  if (!toBitmap) NoteScreenTextInk(ScreenTextInk{text, length, x, y, font, kGuiPalette[colour & 0x0F], &shown}, surface);
}

}  // namespace

int GuiDisplay::TextWidth(const char* text, const GuiFont* font, int count) const {
  if (!text || !font) return 0;
  const int length = TextLength(text, count);
  const bool doubleByte = UsesDoubleByte(font);
  int width = 0;
  for (int at = 0; at < length;) {
    const DecodedChar c = DecodeCharAt(text + at, length - at, doubleByte);
    GlyphRef g;
    if (FindGlyph(font, c, g)) width += g.width;
    at += c.bytes;
  }
  return width;
}

int GuiDisplay::TextHeight(const GuiFont* font) const { return font ? font->height : 0; }

void GuiDisplay::DrawText(int x, int y, const char* text, const GuiBrush& b, const GuiFont* font, int count) {
  if (!text || !font) return;
  const int length = TextLength(text, count);
  const bool doubleByte = UsesDoubleByte(font);
  const bool fill = (b.flags & kBrushFill) != 0;
  if (TextFitCheckOn()) {
    CheckTextFit(x, y, text, length, font, doubleByte, state_->clip, state_->TargetRect(), state_->target != nullptr,
                 b.lineColor, state_->surface.data());
  }
  int64_t pen = x;
  for (int at = 0; at < length && pen <= state_->clip.right;) {
    const DecodedChar c = DecodeCharAt(text + at, length - at, doubleByte);
    at += c.bytes;
    GlyphRef g;
    if (!FindGlyph(font, c, g)) continue;
    const int rows = std::min<int>(g.font->height, font->height);
    const GuiRect cell = state_->ClipBox(pen, y, pen + g.width - 1, int64_t(y) + rows - 1);
    for (int py = cell.top; py <= cell.bottom && !cell.IsEmpty(); ++py) {
      const uint8_t* row = g.font->strip + size_t(py - y) * g.font->bytesPerLine;
      for (int px = cell.left; px <= cell.right; ++px) {
        const int col = g.column + int(px - pen);
        if (row[col >> 3] & (0x80 >> (col & 7))) {
          state_->PlotInk(px, py, b.lineColor);
        } else if (fill) {
          state_->Plot(px, py, b.fillColor);
        }
      }
    }
    pen += g.width;
  }
  MarkChanged();
}

}  // namespace ostrel::gui
