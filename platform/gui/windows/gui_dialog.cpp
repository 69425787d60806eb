// Dialog window.
#include "platform/gui/windows/gui_dialog.h"

#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_title_bar.h"

namespace ostrel::gui {

// Adds a title bar when a title is given, and on closing queues the result for the owner before
// the base window closes.
GuiDialog::GuiDialog(const GuiRect& rect, const char* title, GuiWidget* owner, uint16_t style, uint16_t id)
    : GuiDecoratedWindow(rect, id, style), owner_(owner) {
  // A null title means no bar; an empty string still creates one.
  if (title) Add(new GuiTitleBar(title, kFrameNone | kStyleOwnText), false);
}

void GuiDialog::Close(int result) {
  GuiMessageQueue* queue = GuiMessageQueue::Instance();
  if (owner_ && queue) queue->Push(GuiMessage(kMsgDialogResult, int16_t(result), owner_, this));
  GuiDecoratedWindow::Close(result);
}

}  // namespace ostrel::gui
