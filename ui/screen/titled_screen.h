// Full-screen screens with a caption line: TitledScreen over (0, 0, 239,
// 318) with a one-pixel frame and, when given a text, a CaptionBar (with the
// kit's close button, id 1000, when asked); its client area starts 2 pixels
// below the caption. CaptionedScreen is a TitledScreen with the close button.
#pragma once
#include "ui/screen/basic_screen.h"
#include "ui/screen/caption_bar.h"

namespace ostrel {

class TitledScreen : public BasicScreen {
 public:
  TitledScreen(const char* captionText, bool closeButton);
  void InitClient() override;
  CaptionBar* Caption() const { return caption_; }

 protected:
  CaptionBar* caption_ = nullptr;
};

class CaptionedScreen : public TitledScreen {
 public:
  explicit CaptionedScreen(const char* captionText) : TitledScreen(captionText, true) {}
};

}  // namespace ostrel
