// A window that can carry a title bar: adding a GuiTitleBar places it along
// the top edge inside the frame and moves the client area below it; a
// resized window takes its title bar along. The title bar is redrawn when
// the window gains or loses the focus.
#pragma once
#include "platform/gui/core/gui_window.h"

namespace ostrel::gui {

class GuiTitleBar;

class GuiDecoratedWindow : public GuiWindow {
 public:
  explicit GuiDecoratedWindow(const GuiRect& rect, uint16_t id = 0, uint16_t style = kFrameRaised);

  void Add(GuiWidget* child, bool draw = true) override;
  GuiWidget* Remove(GuiWidget* child, bool draw = true) override;
  void Resize(const GuiRect& rect) override;
  GuiTitleBar* TitleBar() const { return titleBar_; }
  int Message(const GuiMessage& message) override;

 protected:
  GuiRect BaseClient() const override;
  bool IsNonClient(const GuiWidget* child) const override;
  void ChildGone(GuiWidget* child) override;

 private:
  void PlaceTitleBar();

  GuiTitleBar* titleBar_ = nullptr;
};

}  // namespace ostrel::gui
