/*
 * Runs one round of the alarm display, which either looks after the open pop-up or opens one for
 * the next pending alarm. The two helpers look at the shared lists under the lock and hand back a
 * plain answer or an owned copy, so ShowPendingAlarms handles windows without holding it.
 */
#include "screens/nav/alarms/pending_alarms.h"

#include <new>

#include "frame/base/critical_section.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/nav/alarms/alarm_window.h"

namespace ostrel {

bool HasAlarmEnded(AlarmKind kind, int16_t subject) {
  CriticalSectionGuard lock(GlobalDataLock());
  return FindAlarm(kind, subject) == nullptr;
}

std::unique_ptr<AlarmRecord> TakeAlarmToShow() {
  std::unique_ptr<AlarmRecord> pending;
  CriticalSectionGuard lock(GlobalDataLock());
  pending.reset(TakePendingAlarm());
  if (pending && !FindAlarm(pending->kind, pending->subject)) pending.reset();
  return pending;
}

void ShowPendingAlarms() {
  PostAlarmListChanged();
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  if (gui::GuiWidget* open = desktop->Find(kAlarmWindowId)) {
    const auto* popup = dynamic_cast<const AlarmWindow*>(open);
    if (popup && HasAlarmEnded(popup->Kind(), popup->Subject())) open->Destroy();
    // Also reached after closing the pop-up, so the next pending alarm waits for the following
    // call.
    return;
  }
  const std::unique_ptr<AlarmRecord> pending = TakeAlarmToShow();
  if (!pending) return;
  if (auto* window = new (std::nothrow) AlarmWindow(*pending, kAlarmPopupTicks)) desktop->Add(window, true);
}

}  // namespace ostrel
