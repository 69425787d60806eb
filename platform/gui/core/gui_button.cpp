// Push button behaviour shared by the kit's buttons.
#include "platform/gui/core/gui_button.h"

#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"

namespace ostrel::gui {

// Turns key and pen messages into calls of Clicked. A pen-down sets pressed_, and the pen-up
// clears it and clicks if the pen is still over the button; ENTER clicks at once. What the button
// does not use goes on to GuiWidget::Message, and DrawFace picks its edges from pressed_.
GuiButton::GuiButton(const GuiRect& rect, uint16_t id, uint16_t style) : GuiWidget(rect, id, style) {
  signalMask_ = SignalBit(kSignalClicked);
  GuiButton::SetStyle(style);
}

void GuiButton::SetStyle(uint16_t style) {
  SetStyleTakingFocusWhenEnabled(style);
}

void GuiButton::Enable(bool enabled) {
  SetStyle(enabled ? uint16_t(style_ | kStyleEnabled) : uint16_t(style_ & ~kStyleEnabled));
  Redraw();
}

int GuiButton::Message(const GuiMessage& message) {
  if (RedrawOnFocusChange(message)) return 0;
  switch (message.type) {
    case kMsgKeyDown:
      if (message.parameter == kKeyEnter && IsEnabled() && !IsTypedCharacter(message)) {
        Clicked();
        return 0;
      }
      return GuiWidget::Message(message);
    case kMsgPointerDown:
      if (!IsEnabled()) return GuiWidget::Message(message);
      pressed_ = true;
      Redraw();
      return 0;
    case kMsgPointerUp: {
      // A pen-up without an earlier pen-down here is not ours, so it cannot click.
      if (!pressed_) return GuiWidget::Message(message);
      pressed_ = false;
      Redraw();
      // Tested again because the button may have been disabled while held; pressed_ is already
      // false when Clicked runs.
      if (IsEnabled() && rect_.Contains(message.point.x, message.point.y)) Clicked();
      return 0;
    }
    default:
      return GuiWidget::Message(message);
  }
}

void GuiButton::DrawFace(const GuiRect& rect) {
  GuiDisplay* display = GuiDisplay::Instance();
  if (!display) return;
  display->FillRect(rect, HasFocus() ? colors_[kColorFocusBack] : colors_[kColorNormalBack]);
  DrawEdge(*display, rect, kColorBlack, kColorBlack);
  if (pressed_) {
    DrawEdge(*display, rect.Inflated(-1), kColorDarkGray, kColorWhite);
  } else {
    DrawEdge(*display, rect.Inflated(-1), kColorWhite, kColorDarkGray);
  }
}

}  // namespace ostrel::gui
