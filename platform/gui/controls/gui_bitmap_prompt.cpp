// Static picture.
#include "platform/gui/controls/gui_bitmap_prompt.h"

#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/core/gui_kit_bitmaps.h"

namespace ostrel::gui {

// Shows a bitmap centred in its client area, over a background that follows the focus and beneath
// any children. The style is applied again in the constructor body because a base constructor
// cannot reach this class's override.
GuiBitmapPrompt::GuiBitmapPrompt(const GuiRect& rect, const GuiBitmap* bitmap, uint16_t id, uint16_t style)
    : GuiWidget(rect, id, style), bitmap_(bitmap) {
  GuiBitmapPrompt::SetStyle(style);
}

void GuiBitmapPrompt::SetStyle(uint16_t style) { SetStyleTakingFocusWhenEnabled(style); }

int GuiBitmapPrompt::Message(const GuiMessage& message) {
  if (RedrawOnFocusChange(message)) return 0;
  return GuiWidget::Message(message);
}

void GuiBitmapPrompt::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  PaintFocusBackground(scope.Display(), (style_ & kStyleTransparent) != 0);
  DrawFrame();
  if (bitmap_) {
    // Narrowed to the client area: a bitmap 30 wide in a client 20 wide starts 5 pixels left of it
    // and would otherwise cover the frame.
    scope.Display().BeginDraw(scope.Clip().Intersect(client_));
    const int x = client_.left + (client_.Width() - bitmap_->width) / 2;
    const int y = client_.top + (client_.Height() - bitmap_->height) / 2;
    PaintIcon(scope.Display(), x, y, *bitmap_);
    scope.Display().EndDraw();
  }
  DrawChildren();
}

}  // namespace ostrel::gui
