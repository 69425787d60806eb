// Text push button.
#include "platform/gui/controls/gui_text_button.h"

#include "platform/gui/core/gui_draw_scope.h"

namespace ostrel::gui {

// Builds the button on GuiButton with an own copy of the text. Each Draw measures that text again
// in the font of the moment, so a new text or font needs no layout step to stay centred.
GuiTextButton::GuiTextButton(const GuiRect& rect, const char* text, uint16_t id, uint16_t style, const GuiFont* font)
    : GuiButton(rect, id, style) {
  text_.Set(text, true);
  text_.SetFont(font);
}

void GuiTextButton::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  DrawFace(rect_);
  const GuiFont* font = text_.Font();
  const int width = MeasureText(text_.Get(), font);
  const int height = FontHeight(font);
  const int shift = pressed_ ? 1 : 0;
  // A 40 pixel text on a 100 pixel face starts 30 pixels in, or 31 while pressed.
  const int x = rect_.left + (rect_.Width() - width) / 2 + shift;
  const int y = rect_.top + (rect_.Height() - height) / 2 + shift;
  GuiColor colour = HasFocus() ? colors_[kColorFocusText] : colors_[kColorNormalText];
  if (!IsEnabled()) colour = kColorGray;
  scope.Display().BeginDraw(scope.Clip().Intersect(rect_.Inflated(-2)));
  PaintText(x, y, text_.Get(), GuiBrush{colour, colour, 0}, font);
  scope.Display().EndDraw();
  DrawChildren();
}

}  // namespace ostrel::gui
