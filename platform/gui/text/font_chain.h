// Glyph lookup in a chain of kit font records: which record of the chain
// draws a character, and where its glyph lies in that record's strip.
#pragma once
#include "platform/gui/base/gui_types.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel::gui {

struct GlyphRef {
  const GuiFont* font = nullptr;  // the record holding the glyph
  int column = 0;                 // first strip column of the glyph
  int width = 0;                  // glyph width in pixels (may be 0)
};

// A half-width katakana character takes the second record of the chain (the
// first covering record when the chain has no second one that covers it);
// any other code the first record whose range contains it. False when no
// record covers the code, or a record is malformed (null tables, offsets
// running backwards or past the strip).
bool FindGlyph(const GuiFont* font, const DecodedChar& c, GlyphRef& out);

// Whether the record's tables are usable: present, offsets non-decreasing
// and inside the strip.
bool IsFontRecordSound(const GuiFont& f);

// The first row of the font's cell that the ink of its text glyphs reaches:
// the printable ASCII of the first record and every glyph of the records
// chained after it (half-width katakana, double-byte codes, a custom font's
// further ranges). The accents of the Latin-1 capitals are left out: they
// stand in the leading that the typeface keeps above its letters. -1 when
// no such glyph has ink (a record whose tables cannot hold its codes counts
// as none).
int TextInkTop(const GuiFont* font);
// The last row of the font's cell that the ink of the same glyphs reaches
// (the descenders); -1 when none has ink.
int TextInkBottom(const GuiFont* font);

}  // namespace ostrel::gui
