// Bitmap push button.
#include "platform/gui/core/gui_bitmap_button.h"

#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/core/gui_kit_bitmaps.h"

namespace ostrel::gui {

// Paints a bitmap centred on the standard button face, while GuiButton supplies the clicking and
// the pressed state.
GuiBitmapButton::GuiBitmapButton(const GuiRect& rect, const GuiBitmap* bitmap, uint16_t id, uint16_t style)
    : GuiButton(rect, id, style), bitmap_(bitmap) {}

GuiBitmapButton* GuiBitmapButton::MakeKitButton(const GuiRect& rect, const GuiBitmap* bitmap, uint16_t id) {
  auto* button = new GuiBitmapButton(rect, bitmap, id, kStyleEnabled | kFrameNone);
  // Cleared after construction, because the constructor has already applied the enabled style
  // through SetStyle.
  button->ClearStatus(kStatusAcceptsFocus);
  return button;
}

void GuiBitmapButton::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  DrawFace(rect_);
  if (bitmap_) {
    const int shift = pressed_ ? 1 : 0;
    // A face 20 wide with a bitmap 10 wide gives an offset of 5, or 6 while pressed.
    const int x = rect_.left + (rect_.Width() - bitmap_->width) / 2 + shift;
    const int y = rect_.top + (rect_.Height() - bitmap_->height) / 2 + shift;
    PaintIcon(scope.Display(), x, y, *bitmap_);
  }
  DrawChildren();
}

}  // namespace ostrel::gui
