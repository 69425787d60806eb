// A static picture: a palette bitmap (4-bpp icons; index 255 transparent)
// centred in the client area. The bitmap is not owned and can be replaced.
// Style 0x4000 paints no background.
#pragma once
#include "platform/gui/display.h"
#include "platform/gui/gui_widget.h"

namespace ostrel::gui {

class GuiBitmapPrompt : public GuiWidget {
 public:
  GuiBitmapPrompt(const GuiRect& rect, const GuiBitmap* bitmap, uint16_t id = 0, uint16_t style = kFrameNone);

  void SetBitmap(const GuiBitmap* bitmap) { bitmap_ = bitmap; }
  const GuiBitmap* Bitmap() const { return bitmap_; }
  void Draw() override;

 private:
  const GuiBitmap* bitmap_;
};

}  // namespace ostrel::gui
