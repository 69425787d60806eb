// The base of the kit's push buttons. A click (ENTER while the button has the
// focus, or a pen press released over it) sends the clicked signal 8 to the
// parent. Style bit 0x8000 enables the button: it can take the focus and be
// clicked; a disabled button passes keys and pen presses on to its parent.
#pragma once
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiButton : public GuiWidget {
 public:
  GuiButton(const GuiRect& rect, uint16_t id, uint16_t style);

  int Message(const GuiMessage& message) override;
  void SetStyle(uint16_t style) override;  // keeps the tab stop in step with 0x8000
  void Enable(bool enabled);
  bool IsEnabled() const { return (style_ & kStyleEnabled) != 0; }
  bool IsPressed() const { return pressed_; }

 protected:
  virtual void Clicked() { SendSignal(kSignalClicked); }
  // The standard look: filled face, raised (or, while pressed, sunk) edges.
  void DrawFace(const GuiRect& rect);

  bool pressed_ = false;
};

}  // namespace ostrel::gui
