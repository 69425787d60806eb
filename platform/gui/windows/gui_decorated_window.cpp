// Decorated window: a window with an optional title bar.
#include "platform/gui/windows/gui_decorated_window.h"

#include "platform/gui/controls/gui_title_bar.h"

namespace ostrel::gui {

// Keeps at most one title bar, laid along the top inside the frame, with the client area starting
// right below it. titleBar_ is the shared state: BaseClient and IsNonClient read it, so whatever
// sets, moves or clears the bar calls InitClient afterwards.
GuiDecoratedWindow::GuiDecoratedWindow(const GuiRect& rect, uint16_t id, uint16_t style) : GuiWindow(rect, id, style) {
  GuiDecoratedWindow::InitClient();
}

GuiRect GuiDecoratedWindow::BaseClient() const {
  GuiRect client = InnerRect();
  // Rect edges are inclusive: a bar whose bottom is 20 puts the first client row at 21.
  if (titleBar_) client.top = int16_t(titleBar_->Rect().bottom + 1);
  return client;
}

bool GuiDecoratedWindow::IsNonClient(const GuiWidget* child) const {
  return (child && child == titleBar_) || GuiWindow::IsNonClient(child);
}

void GuiDecoratedWindow::Add(GuiWidget* child, bool draw) {
  auto* bar = dynamic_cast<GuiTitleBar*>(child);
  if (!bar) {
    GuiWindow::Add(child, draw);
    return;
  }
  if (titleBar_ && titleBar_ != bar) Remove(titleBar_, false);
  // Set before the base Add, so IsNonClient already recognises the bar while it is being attached.
  titleBar_ = bar;
  PlaceTitleBar();
  GuiWindow::Add(bar, false);
  InitClient();
  if (draw) bar->Redraw();
}

void GuiDecoratedWindow::PlaceTitleBar() {
  const GuiRect inner = InnerRect();
  // With inner.top 2 and a preferred height of 16 the bar covers rows 2 to 17.
  titleBar_->Resize(GuiRect(inner.left, inner.top, inner.right, inner.top + titleBar_->PreferredHeight() - 1));
}

void GuiDecoratedWindow::Resize(const GuiRect& rect) {
  rect_ = rect;
  // The bar moves first because BaseClient reads its new bottom edge.
  if (titleBar_) PlaceTitleBar();
  InitClient();
}

GuiWidget* GuiDecoratedWindow::Remove(GuiWidget* child, bool draw) {
  GuiWidget* removed = GuiWindow::Remove(child, draw);
  if (removed && removed == titleBar_) {
    titleBar_ = nullptr;
    InitClient();
  }
  return removed;
}

void GuiDecoratedWindow::ChildGone(GuiWidget* child) {
  if (child == titleBar_) {
    titleBar_ = nullptr;
    InitClient();
  }
  GuiWindow::ChildGone(child);
}

int GuiDecoratedWindow::Message(const GuiMessage& message) {
  if ((message.type == kMsgFocusGained || message.type == kMsgFocusLost) && titleBar_) titleBar_->Redraw();
  return GuiWindow::Message(message);
}

}  // namespace ostrel::gui
