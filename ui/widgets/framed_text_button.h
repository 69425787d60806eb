// A flat push button with a one-pixel 3-D frame, black text on white that
// turns white on blue while the button holds the focus.
//
// On focus gain the parent's handler receives the button's signal 13
// directly (parameter = the user value, source = the button), so a screen
// learns which button the user moved to. Clicks send the kit's signal 8.
#pragma once
#include <cstdint>

#include "platform/gui/controls/gui_text_button.h"

namespace ostrel {

class FramedTextButton : public gui::GuiTextButton {
 public:
  static constexpr uint16_t kStyle = 0xA00B;
  static constexpr uint16_t kStylePressed = 0x0004;

  // The text-entry font when font is null.
  FramedTextButton(const gui::GuiRect& rect, const char* text, uint16_t id, uint16_t userValue,
                   const gui::GuiFont* font = nullptr);

  uint16_t UserValue() const { return userValue_; }
  void InitClient() override;
  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

 protected:
  // Fill, centred text and frame, inside an open drawing bracket.
  void DrawButtonFace();

 private:
  void SetFocusColours(bool focused);
  uint16_t userValue_;
};

}  // namespace ostrel
