// Glyph lookup in a font chain.
#include "platform/gui/text/font_chain.h"

#include <algorithm>
#include <vector>

namespace ostrel::gui {

namespace {

constexpr int kMaxChain = 64;  // guards against a chain that loops
constexpr int kFirstPrintable = 0x20, kLastPrintable = 0x7E;

// Strip columns [from, to) of one record.
struct StripSpan {
  const GuiFont* font;
  int from, to;
};

// Whether a pixel of the span's columns is set on the strip row.
bool RowHasInk(const StripSpan& s, int row) {
  if (row >= s.font->height) return false;
  const uint8_t* line = s.font->strip + size_t(row) * s.font->bytesPerLine;
  for (int col = s.from; col < s.to;) {
    if ((col & 7) == 0 && col + 8 <= s.to) {
      if (line[col >> 3] != 0) return true;
      col += 8;
    } else {
      if (line[col >> 3] & (0x80 >> (col & 7))) return true;
      ++col;
    }
  }
  return false;
}

// The strip columns of the record's codes lo..hi; false when the record's
// tables cannot hold them.
bool SpanOf(const GuiFont* f, int lo, int hi, StripSpan& out) {
  if (!f->offsets || !f->strip || lo < f->first || hi > f->last || lo > hi) return false;
  out = StripSpan{f, f->offsets[lo - f->first], f->offsets[hi - f->first + 1]};
  return out.from <= out.to && out.to <= f->bytesPerLine * 8;
}

bool Covers(const GuiFont* f, int code) { return code >= f->first && code <= f->last; }

bool GlyphIn(const GuiFont* f, int code, GlyphRef& out) {
  if (!Covers(f, code) || !f->offsets || !f->strip) return false;
  const int i = code - f->first;
  const int from = f->offsets[i], to = f->offsets[i + 1];
  if (to < from || to > f->bytesPerLine * 8) return false;
  out = GlyphRef{f, from, to - from};
  return true;
}

}  // namespace

bool IsFontRecordSound(const GuiFont& f) {
  if (!f.offsets || !f.strip || f.last < f.first) return false;
  for (int i = 0; i <= f.last - f.first; ++i) {
    if (f.offsets[i + 1] < f.offsets[i]) return false;
  }
  return f.offsets[f.last - f.first + 1] <= f.bytesPerLine * 8;
}

namespace {

// The strip columns of the text glyphs that TextInkTop and TextInkBottom
// judge.
std::vector<StripSpan> TextGlyphSpans(const GuiFont* font) {
  std::vector<StripSpan> spans;
  StripSpan span{};
  int steps = 0;
  for (const GuiFont* f = font; f && steps < kMaxChain; f = f->next, ++steps) {
    const int lo = f == font ? std::max<int>(f->first, kFirstPrintable) : f->first;
    const int hi = f == font ? std::min<int>(f->last, kLastPrintable) : f->last;
    if (SpanOf(f, lo, hi, span)) spans.push_back(span);
  }
  return spans;
}

bool AnyRowInk(const std::vector<StripSpan>& spans, int row) {
  return std::any_of(spans.begin(), spans.end(), [row](const StripSpan& s) { return RowHasInk(s, row); });
}

}  // namespace

int TextInkTop(const GuiFont* font) {
  const std::vector<StripSpan> spans = TextGlyphSpans(font);
  // Row by row from the top: the first row with ink ends the search.
  const int rows = font ? font->height : 0;
  for (int row = 0; row < rows; ++row) {
    if (AnyRowInk(spans, row)) return row;
  }
  return -1;
}

int TextInkBottom(const GuiFont* font) {
  const std::vector<StripSpan> spans = TextGlyphSpans(font);
  for (int row = (font ? font->height : 0) - 1; row >= 0; --row) {
    if (AnyRowInk(spans, row)) return row;
  }
  return -1;
}

bool FindGlyph(const GuiFont* font, const DecodedChar& c, GlyphRef& out) {
  if (!font) return false;
  if (c.katakana && font->next && Covers(font->next, c.code)) return GlyphIn(font->next, c.code, out);
  int steps = 0;
  for (const GuiFont* f = font; f && steps < kMaxChain; f = f->next, ++steps) {
    if (Covers(f, c.code)) return GlyphIn(f, c.code, out);
  }
  return false;
}

}  // namespace ostrel::gui
