// Framed push buttons that show a picture in their middle (kit type 12): any
// palette picture with its transparent colour (1-bit pictures and 4-bit
// icons alike). While the button holds the focus its face turns blue; a
// picture in one ink is inverted with it, a colour picture keeps its colours.
// LabelButton shows the caller's picture, which must outlive it;
// LabelButtonAlt keeps its own copy and frees it with itself.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/gui/core/display.h"
#include "ui/widgets/framed_text_button.h"

namespace ostrel {

class LabelButton : public FramedTextButton {
 public:
  static constexpr uint16_t kTypeLabelButton = 12;

  LabelButton(const gui::GuiRect& rect, const gui::GuiBitmap* picture, uint16_t id, uint16_t userValue);

  const gui::GuiBitmap* Picture() const { return picture_; }
  void Draw() override;

 protected:
  const gui::GuiBitmap* picture_;
};

class LabelButtonAlt : public LabelButton {
 public:
  // Copies the picture (none stays none).
  LabelButtonAlt(const gui::GuiRect& rect, const gui::GuiBitmap* picture, uint16_t id, uint16_t userValue);

 private:
  std::unique_ptr<gui::GuiBitmap> ownPicture_;
};

}  // namespace ostrel
