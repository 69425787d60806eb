/*
 * Passes store changes on to four replaceable function pointers. Each pointer is an atomic of its
 * own, so a notification needs no lock and may run while another thread installs receivers. A
 * notification runs its receiver directly on the calling thread and returns when the receiver
 * does.
 */
#include "navigation/stores/waypoint_notifications.h"

#include <atomic>

namespace ostrel {
namespace {

// Installed once at start-up (or by a test) and read by every thread.
std::atomic<void (*)(int, WaypointRecord, uint8_t)> overlayReceiver{nullptr};
std::atomic<void (*)()> navSolutionReceiver{nullptr};
std::atomic<void (*)()> clearGotoReceiver{nullptr};
std::atomic<void (*)()> clearBacktrackReceiver{nullptr};

void Call(const std::atomic<void (*)()>& receiver) {
  // The pointer is loaded once, so the null test and the call see the same value even if it is
  // replaced in between.
  if (void (*call)() = receiver.load()) call();
}

}  // namespace

void SetWaypointNotifications(const WaypointNotifications& receivers) {
  overlayReceiver.store(receivers.updateWaypointOverlay);
  navSolutionReceiver.store(receivers.invalidateNavSolution);
  clearGotoReceiver.store(receivers.clearGoto);
  clearBacktrackReceiver.store(receivers.clearBacktrack);
}

WaypointNotifications GetWaypointNotifications() {
  WaypointNotifications receivers;
  receivers.updateWaypointOverlay = overlayReceiver.load();
  receivers.invalidateNavSolution = navSolutionReceiver.load();
  receivers.clearGoto = clearGotoReceiver.load();
  receivers.clearBacktrack = clearBacktrackReceiver.load();
  return receivers;
}

void NotifyWaypointOverlay(int index, const WaypointRecord& record, uint8_t show) {
  // The receiver takes the record by value and so gets its own copy.
  if (auto call = overlayReceiver.load()) call(index, record, show);
}

void NotifyNavSolutionStale() { Call(navSolutionReceiver); }
void NotifyClearGoto() { Call(clearGotoReceiver); }
void NotifyClearBacktrack() { Call(clearBacktrackReceiver); }

}  // namespace ostrel
