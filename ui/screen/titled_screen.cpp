/*
 * Sets up a screen of fixed size whose client area drops by the gap even without a caption.
 */
#include "ui/screen/titled_screen.h"

namespace ostrel {
namespace {
const gui::GuiRect kTitledScreenRect(0, 0, 239, 318);
constexpr int kCaptionGap = 2;
}  // namespace

TitledScreen::TitledScreen(const char* captionText, bool closeButton)
    : BasicScreen(kTitledScreenRect, gui::kFrameThin) {
  // Virtual calls made by the base constructor stop at the base, so the gap is applied here.
  TitledScreen::InitClient();
  if (!captionText) return;
  caption_ = new CaptionBar(captionText, closeButton ? CaptionBar::kStyleClose : CaptionBar::kStylePlain);
  GuiDecoratedWindow::Add(caption_, true);
}

void TitledScreen::InitClient() {
  BasicScreen::InitClient();
  client_.top = int16_t(client_.top + kCaptionGap);
}

}  // namespace ostrel
