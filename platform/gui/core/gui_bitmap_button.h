// A push button showing a bitmap (not owned; index 255 is transparent),
// centred. Like every button it needs style 0x8000 to be clicked; without it
// pen presses go on to the parent. The kit's own scroll arrows and close
// button are enabled buttons that do not take the focus (MakeKitButton).
#pragma once
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_button.h"

namespace ostrel::gui {

class GuiBitmapButton : public GuiButton {
 public:
  GuiBitmapButton(const GuiRect& rect, const GuiBitmap* bitmap, uint16_t id = 0, uint16_t style = kFrameNone);

  // An enabled button that never takes the focus.
  static GuiBitmapButton* MakeKitButton(const GuiRect& rect, const GuiBitmap* bitmap, uint16_t id);

  void SetBitmap(const GuiBitmap* bitmap) { bitmap_ = bitmap; }
  const GuiBitmap* Bitmap() const { return bitmap_; }
  void Draw() override;


 private:
  const GuiBitmap* bitmap_;
};

}  // namespace ostrel::gui
