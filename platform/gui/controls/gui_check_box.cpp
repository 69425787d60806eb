// Check box.
#include "platform/gui/controls/gui_check_box.h"

#include <algorithm>

#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/core/gui_kit_bitmaps.h"

namespace ostrel::gui {

namespace {
// Holds a checked state and paints it as a mark in a small box beside the text. Message turns
// ENTER or a pen release into Toggle, which flips the state through SetChecked, repaints and then
// signals the parent. Draw reads the state afresh each time, so a change made without a redraw
// shows at the next paint.
constexpr int kBoxSize = 11;
constexpr int kGap = 4;
}  // namespace

GuiCheckBox::GuiCheckBox(const GuiRect& rect, const char* text, uint16_t id, uint16_t style, bool checked,
                         const GuiFont* font)
    : GuiWidget(rect, id, style), checked_(checked) {
  signalMask_ = SignalBit(kSignalClicked);
  text_.Set(text, true);
  text_.SetFont(font);
  GuiCheckBox::SetStyle(style);
}

void GuiCheckBox::SetStyle(uint16_t style) {
  SetStyleTakingFocusWhenEnabled(style);
}

void GuiCheckBox::SetChecked(bool checked, bool redraw) {
  checked_ = checked;
  if (redraw) Redraw();
}

void GuiCheckBox::Toggle() {
  SetChecked(!checked_, true);
  SendSignal(kSignalClicked);
}

int GuiCheckBox::Message(const GuiMessage& message) {
  if (RedrawOnFocusChange(message)) return 0;
  switch (message.type) {
    case kMsgKeyDown:
      if (IsKeyPressed(message, kKeyEnter)) {
        Toggle();
        return 0;
      }
      return GuiWidget::Message(message);
    case kMsgPointerDown:
      return 0;
    case kMsgPointerUp:
      // The toggle waits for the release, so a pen that has slid off the widget by then changes
      // nothing.
      if (rect_.Contains(message.point.x, message.point.y)) Toggle();
      return 0;
    default:
      return GuiWidget::Message(message);
  }
}

void GuiCheckBox::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  GuiDisplay& display = scope.Display();
  const bool focused = PaintFocusBackground(display, false);
  DrawFrame();
  const int boxTop = client_.top + (client_.Height() - kBoxSize) / 2;
  // Rectangle edges are inclusive: with client_.left at 0 the box covers columns 2 to 12, which is
  // kBoxSize pixels, and the text starts at column 17.
  const GuiRect box(client_.left + 2, boxTop, client_.left + 1 + kBoxSize, boxTop + kBoxSize - 1);
  display.FillRect(box, kColorWhite);
  DrawEdge(display, box, kColorBlack, kColorBlack);
  if (checked_) {
    const GuiBitmap& mark = KitCheckBitmap();
    PaintIcon(display, box.left + (kBoxSize - mark.width) / 2, box.top + (kBoxSize - mark.height) / 2, mark);
  }
  const GuiFont* font = text_.Font();
  const int y = client_.top + (client_.Height() - FontHeight(font)) / 2;
  const GuiColor colour = focused ? colors_[kColorFocusText] : colors_[kColorNormalText];
  PaintText(box.right + 1 + kGap, y, text_.Get(), GuiBrush{colour, colour, 0}, font);
  DrawChildren();
}

}  // namespace ostrel::gui
