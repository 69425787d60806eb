// Static text.
#include "platform/gui/controls/gui_prompt.h"

#include <algorithm>

#include "platform/gui/core/gui_draw_scope.h"

namespace ostrel::gui {

// Shows one line of text, placed by the style's justify bits. The constructor applies the style
// before the text, because SetText looks at style_ to decide whether to copy. Draw paints
// background and frame first, then hands the text and a colour chosen by focus to PaintLine.
GuiPrompt::GuiPrompt(const GuiRect& rect, const char* text, uint16_t id, uint16_t style, const GuiFont* font)
    : GuiWidget(rect, id, style) {
  text_.SetFont(font);
  GuiPrompt::SetStyle(style);
  SetText(text);
}

GuiPrompt::GuiPrompt(int x, int y, const char* text, uint16_t id, uint16_t style, const GuiFont* font)
    : GuiPrompt(SizeFromText(x, y, text, style, font), text, id, style, font) {}

// Static because the delegating constructor needs the rectangle before the object exists. A
// 30-pixel text in a 12-pixel font without a frame gives 34 by 12, so the inclusive corner is x +
// 33, y + 11.
GuiRect GuiPrompt::SizeFromText(int x, int y, const char* text, uint16_t style, const GuiFont* font) {
  const GuiFont* f = font ? font : DefaultTextFont();
  const int frame = FrameWidthOf(style);
  const int width = MeasureText(text ? text : "", f) + 2 * kTextMargin + 2 * frame;
  const int height = FontHeight(f) + 2 * frame;
  return GuiRect(x, y, x + std::max(width, 1) - 1, y + std::max(height, 1) - 1);
}

void GuiPrompt::FitRowHeight() {
  const int height = std::max(1, FontRowHeight(Font()) + 2 * FrameWidth());
  Resize(GuiRect(rect_.left, rect_.top, rect_.right, rect_.top + height - 1));
}

void GuiPrompt::SetStyle(uint16_t style) {
  SetStyleTakingFocusWhenEnabled(style);
}

int GuiPrompt::Message(const GuiMessage& message) {
  if (RedrawOnFocusChange(message)) return 0;
  return GuiWidget::Message(message);
}

void GuiPrompt::PaintLine(const char* text, GuiColor textColour) {
  const GuiFont* font = text_.Font();
  const int width = MeasureText(text, font);
  int x = client_.left + kTextMargin;
  switch (style_ & kJustifyMask) {
    case kJustifyRight:
      x = client_.right - kTextMargin + 1 - width;
      break;
    case kJustifyCenter:
      // A text wider than the client area gets a start left of it; the clip set in Draw cuts off
      // both ends.
      x = client_.left + (client_.Width() - width) / 2;
      break;
    default:
      break;
  }
  const int y = client_.top + (client_.Height() - FontHeight(font)) / 2;
  PaintText(x, y, text, GuiBrush{textColour, textColour, 0}, font);
}

void GuiPrompt::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  const bool focused = PaintFocusBackground(scope.Display(), (style_ & kStyleTransparent) != 0);
  DrawFrame();
  scope.Display().BeginDraw(scope.Clip().Intersect(client_));
  PaintLine(text_.Get(), focused ? colors_[kColorFocusText] : colors_[kColorNormalText]);
  scope.Display().EndDraw();
  DrawChildren();
}

}  // namespace ostrel::gui
