// Text row of a list.
#include "platform/gui/gui_text_item.h"

#include <algorithm>

namespace ostrel::gui {

GuiTextItem::GuiTextItem(int x, int y, const char* text, uint16_t id, uint16_t style, const GuiFont* font)
    : GuiPrompt(x, y, text, id, style, font) {
  // The base constructor runs before this flag is set, so the text is set again with it on.
  copyText_ = true;
  SetText(text);
}

GuiTextItem::GuiTextItem(const GuiRect& rect, const char* text, uint16_t id, uint16_t style, const GuiFont* font)
    : GuiPrompt(rect, text, id, style, font) {
  copyText_ = true;
  SetText(text);
}

void GuiTextItem::ChangeFont(const GuiFont* font) {
  SetFont(font);
  const int height = std::max(1, FontHeight(Font()) + 2 * FrameWidth());
  // Only the bottom edge moves, and it is inclusive: top 10 and height 14 give bottom 23.
  Resize(GuiRect(rect_.left, rect_.top, rect_.right, rect_.top + height - 1));
}

}  // namespace ostrel::gui
