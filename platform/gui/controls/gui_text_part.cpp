// Text of the kit's widgets.
#include "platform/gui/controls/gui_text_part.h"

#include <algorithm>

#include "platform/gui/core/display.h"
#include "platform/gui/text/font_chain.h"

namespace ostrel::gui {

namespace {
// Gives widgets a shared fallback font, measuring and painting that tolerate nulls, and a text
// holder that owns a copy or borrows the caller's pointer. Measuring and painting go through the
// current GuiDisplay, while row and line spacing also depend on where a font's ink lies within its
// height.
const GuiFont* g_defaultFont = nullptr;
}  // namespace

void SetDefaultTextFont(const GuiFont* font) { g_defaultFont = font; }

const GuiFont* DefaultTextFont() { return g_defaultFont; }

int MeasureText(const char* text, const GuiFont* font, int count) {
  GuiDisplay* display = GuiDisplay::Instance();
  if (!display || !font || !text || count == 0) return 0;
  return display->TextWidth(text, font, count);
}

int FontHeight(const GuiFont* font) {
  if (!font) return 0;
  GuiDisplay* display = GuiDisplay::Instance();
  return display ? display->TextHeight(font) : font->height;
}

int FontRowHeight(const GuiFont* font) {
  const int height = FontHeight(font);
  constexpr int kClearRows = 2;  // one above the ink, one below
  if (!font || font->type == 2) return height;
  return TextInkTop(font) == 0 ? height + kClearRows : height;
}

int FontClearRows(const GuiFont* font) {
  const int top = TextInkTop(font), bottom = TextInkBottom(font);
  if (!font || top < 0 || bottom < top) return 0;
  // A font 16 rows high with ink in rows 3 to 12 gives 3 + 16 - 1 - 12 = 6.
  return top + FontHeight(font) - 1 - bottom;
}

int LinePitch(const GuiFont* font, int nominal) {
  const int top = TextInkTop(font), bottom = TextInkBottom(font);
  if (!font || top < 0 || bottom < top) return nominal;
  // Ink in rows 0 to 15 needs 15 - 0 + 2 = 17, so a nominal 16 is raised by one.
  return std::max(nominal, bottom - top + 2);
}

void PaintText(int x, int y, const char* text, const GuiBrush& brush, const GuiFont* font, int count) {
  GuiDisplay* display = GuiDisplay::Instance();
  if (!display || !font || !text || count == 0) return;
  display->DrawText(x, y, text, brush, font, count);
}

void GuiTextPart::Set(const char* text, bool ownCopy) {
  owned_ = ownCopy;
  if (ownCopy) {
    copy_ = text ? text : "";
    borrowed_ = nullptr;
  } else {
    copy_.clear();
    borrowed_ = text;
  }
}

// Once the borrowed text is copied in, later changes to the caller's buffer no longer show.
std::string& GuiTextPart::Edit() {
  if (!owned_) {
    copy_ = borrowed_ ? borrowed_ : "";
    borrowed_ = nullptr;
    owned_ = true;
  }
  return copy_;
}

}  // namespace ostrel::gui
