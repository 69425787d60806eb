/*
 * Takes one window-system message per call and dispatches it, or turns the end of the message
 * stream into a quit message for the desktop. It returns true in both cases.
 */
#include "frame/window/message_pump.h"

#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/win/message_loop.h"

namespace ostrel {

bool PumpWin32Message() {
  win::WinMessage message;
  if (win::GetMessage(message)) {
    win::DispatchMessage(message);
    return true;
  }
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
    queue->Push(gui::GuiMessage(gui::kMsgQuit, 0, gui::GuiDesktop::Instance()));
  return true;
}

}  // namespace ostrel
