// Glyph lookup in a font chain.
#include "platform/gui/font_chain.h"

namespace ostrel::gui {

namespace {

constexpr int kMaxChain = 64;  // guards against a chain that loops

bool Covers(const GuiFont* f, int code) { return code >= f->first && code <= f->last; }

bool GlyphIn(const GuiFont* f, int code, GlyphRef& out) {
  if (!Covers(f, code) || !f->offsets || !f->strip) return false;
  const int i = code - f->first;
  // The table has one entry more than there are codes, so the last glyph also finds its end here.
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

bool FindGlyph(const GuiFont* font, const DecodedChar& c, GlyphRef& out) {
  if (!font) return false;
  // The first record may cover these codes too: in the built-in Japanese fonts it runs from 0 past
  // 0xDF, so katakana 0xB1 would otherwise stop there.
  if (c.katakana && font->next && Covers(font->next, c.code)) return GlyphIn(font->next, c.code, out);
  int steps = 0;
  for (const GuiFont* f = font; f && steps < kMaxChain; f = f->next, ++steps) {
    // The first record covering the code decides, even when its glyph is unusable; later ones are
    // not tried.
    if (Covers(f, c.code)) return GlyphIn(f, c.code, out);
  }
  return false;
}

}  // namespace ostrel::gui
