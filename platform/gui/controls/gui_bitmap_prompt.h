// A static picture: a palette bitmap (4-bpp icons; index 255 transparent)
// centred in the client area. The bitmap is not owned and can be replaced.
// Style 0x4000 paints no background; 0x8000 lets the prompt take the focus,
// and a focused prompt paints its focus background (colour slot 1) and is
// redrawn when the focus comes or goes.
#pragma once
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiBitmapPrompt : public GuiWidget {
 public:
  GuiBitmapPrompt(const GuiRect& rect, const GuiBitmap* bitmap, uint16_t id = 0, uint16_t style = kFrameNone);

  void SetBitmap(const GuiBitmap* bitmap) { bitmap_ = bitmap; }
  const GuiBitmap* Bitmap() const { return bitmap_; }
  void SetStyle(uint16_t style) override;  // 0x8000 sets the tab stop

  int Message(const GuiMessage& message) override;
  void Draw() override;

 private:
  const GuiBitmap* bitmap_;
};

}  // namespace ostrel::gui
