// Text row of a list.
#include "platform/gui/controls/gui_text_item.h"

namespace ostrel::gui {

// Builds list rows on GuiPrompt, whose constructor runs before copyText_ can be set, so the text
// is set again afterwards; the rectangle form keeps the height it was given.
GuiTextItem::GuiTextItem(int x, int y, const char* text, uint16_t id, uint16_t style, const GuiFont* font)
    : GuiPrompt(x, y, text, id, style, font) {
  copyText_ = true;
  SetText(text);
  FitRowHeight();
}

GuiTextItem::GuiTextItem(const GuiRect& rect, const char* text, uint16_t id, uint16_t style, const GuiFont* font)
    : GuiPrompt(rect, text, id, style, font) {
  copyText_ = true;
  SetText(text);
}

void GuiTextItem::ChangeFont(const GuiFont* font) {
  SetFont(font);
  FitRowHeight();
}

}  // namespace ostrel::gui
