// A dialog: a decorated window with an optional title bar and an optional
// owner. Closing a dialog that has an owner also pushes message 37 to the
// owner with the closing id as parameter.
#pragma once
#include "platform/gui/windows/gui_decorated_window.h"

namespace ostrel::gui {

class GuiDialog : public GuiDecoratedWindow {
 public:
  GuiDialog(const GuiRect& rect, const char* title = nullptr, GuiWidget* owner = nullptr,
            uint16_t style = kFrameRaised, uint16_t id = 0);

  GuiWidget* Owner() const { return owner_; }
  void Close(int result) override;

 private:
  GuiWidget* owner_;
};

}  // namespace ostrel::gui
