/*
 * Posts the alarm display message and then turns at most one pending alarm into a pop-up. With no
 * desktop, or a pop-up already open, the list is left untouched for a later call.
 */
#include "screens/nav/pending_alarms.h"

#include <memory>
#include <new>

#include "frame/device/alarms.h"
#include "frame/base/critical_section.h"
#include "platform/gui/gui_desktop.h"
#include "platform/gui/gui_message_queue.h"
#include "screens/nav/alarm_window.h"

namespace ostrel {

void ShowPendingAlarms() {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
    queue->Push(gui::GuiMessage(kMsgAlarmDisplay, kAlarmDisplayParameter));
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop || desktop->Find(kAlarmWindowId)) return;
  std::unique_ptr<AlarmRecord> pending;
  bool current = false;
  {
    // One hold of the lock covers taking the record and looking up its alarm; the window is built
    // after release.
    CriticalSectionGuard lock(GlobalDataLock());
    pending.reset(TakePendingAlarm());
    if (!pending) return;
    current = FindAlarm(pending->kind, pending->subject) != nullptr;
  }
  if (!current) return;
  if (auto* window = new (std::nothrow) AlarmWindow(*pending, kAlarmPopupTicks)) desktop->Add(window, true);
}

}  // namespace ostrel
