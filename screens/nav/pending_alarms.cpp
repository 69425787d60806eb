#include "screens/nav/pending_alarms.h"

#include "platform/gui/gui_message_queue.h"

namespace ostrel {

void ShowPendingAlarms() {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
    queue->Push(gui::GuiMessage(kMsgAlarmDisplay, kAlarmDisplayParameter));
}

}  // namespace ostrel
