// Text of the kit's widgets: the kit-wide default text font, null-safe text
// measuring and drawing, and the text part that prompts, buttons, title bars,
// text boxes and string edits hold (an own copy, or the caller's buffer).
#pragma once
#include <string>

#include "platform/gui/base/gui_types.h"

namespace ostrel::gui {

// The font of every widget made without one, read when the widget measures or
// draws; the program assigns it (and changes it with the language). Null
// until then: texts measure 0 and draw nothing.
void SetDefaultTextFont(const GuiFont* font);
const GuiFont* DefaultTextFont();

// Through the kit display; 0 / nothing without a display or a font.
int MeasureText(const char* text, const GuiFont* font, int count = -1);
int FontHeight(const GuiFont* font);
// The height of a row of text in the font (a list row). A font whose glyphs
// keep a clear pixel row above their ink (the leading of a Latin typeface)
// needs no more than its height: rows stacked on each other stay apart.
// A font whose ink fills its cell to the top row (the double-byte glyphs
// do) gets two rows more, so that its text, centred in the row, keeps a
// clear row above and below and touches neither the rows beside it nor the
// edges of the highlighted row. The font's height for a font measured by
// formula (type 2).
int FontRowHeight(const GuiFont* font);
// The blank pixel rows that lines of the font stacked a font height apart
// leave between the ink of one line and the next: the clear rows above its
// text glyphs' ink and below it (TextInkTop, TextInkBottom). A Latin list
// row font keeps three; the double-byte glyphs fill their cell and keep
// none. 0 without a font or ink.
int FontClearRows(const GuiFont* font);
// The distance between the tops of lines of the font stacked one below the
// other, `nominal` or more: enough that one clear pixel row lies between
// one line's text glyphs' ink and the next line's. A Latin font's own clear
// rows mostly leave the nominal distance; the double-byte glyphs fill their
// cell and need a row more than their height. `nominal` without a font or ink.
int LinePitch(const GuiFont* font, int nominal);
void PaintText(int x, int y, const char* text, const GuiBrush& brush, const GuiFont* font, int count = -1);

class GuiTextPart {
 public:
  // Keeps a copy of the text, or the caller's pointer (which must then outlive
  // the widget and may change under it). Null is the empty text.
  void Set(const char* text, bool ownCopy);
  const char* Get() const { return owned_ ? copy_.c_str() : (borrowed_ ? borrowed_ : ""); }
  bool IsOwned() const { return owned_; }
  // The own copy for editing; a borrowed text is copied in first.
  std::string& Edit();

  const GuiFont* Font() const { return font_ ? font_ : DefaultTextFont(); }
  const GuiFont* ExplicitFont() const { return font_; }
  void SetFont(const GuiFont* font) { font_ = font; }

 private:
  bool owned_ = true;
  std::string copy_;
  const char* borrowed_ = nullptr;
  const GuiFont* font_ = nullptr;
};

}  // namespace ostrel::gui
