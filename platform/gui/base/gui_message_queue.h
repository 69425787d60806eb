// The kit's message queue and its 50 ms timers (GUI thread only).
//
// Messages are taken in the order they were pushed; a merged push replaces a
// queued message of the same type, target and parameter instead of adding
// one; a taken message can be put back at the head. Messages addressed to a
// widget that is destroyed are purged. Kit timers belong to a widget and count
// 50 ms ticks of TimerTick; an expired timer pushes a merged periodic message
// (type 29, parameter = timer id) to its owner.
//
// Whoever drives the ticks need not wake for every one: TimerTick takes
// several ticks at once, TicksToNextTimer says when the next timer falls due,
// and a TickDriver installed with SetTickDriver hears of every timer that is
// set (before, to count the ticks that have passed; after, to wake in time
// for it). The program's driver is the main window's tick clock
// (app/window/periodic_step.cpp), which installs itself when it first sets
// the window timer; without one nobody is told.
//
// While the queue is empty the desktop's loops call Pump, which runs the idle
// pump (it feeds window-system input in), so that the desktop's execute loop
// is the program's only message loop. WinMain installs the program's pump
// with the queue it makes (PumpWin32Message, app/startup/program_main.cpp);
// without one Pump returns false at once.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/gui/base/gui_message.h"

namespace ostrel::gui {

class GuiMessageQueue {
 public:
  // Returns false when no input can ever come again (a test script ran out);
  // the waiting loop then ends as on a quit message.
  using IdlePump = std::function<bool()>;

  GuiMessageQueue();  // becomes the kit's queue (Instance)
  ~GuiMessageQueue();
  GuiMessageQueue(const GuiMessageQueue&) = delete;
  GuiMessageQueue& operator=(const GuiMessageQueue&) = delete;

  static GuiMessageQueue* Instance();

  void Push(const GuiMessage& message);
  void PushMerged(const GuiMessage& message);
  void PushFront(const GuiMessage& message);  // puts a taken message back at the head
  bool Take(GuiMessage& out);                  // the head message; false when empty
  bool PeekHead(GuiMessage& out) const;        // a copy of the head, left in place
  bool IsEmpty() const { return messages_.empty(); }
  size_t Size() const { return messages_.size(); }
  void Clear();

  // Drops every queued message addressed to the widget and every queued
  // delete of it.
  void Purge(const GuiWidget* widget);
  // Clears the source of the messages a deleted widget sent (they still go).
  void ForgetSource(const GuiWidget* widget);

  void SetIdlePump(IdlePump pump);
  bool Pump();  // runs the idle pump once; false when there is none or it gave up

  // Kit timers: the first expiry after `ticks` ticks of 50 ms, then every
  // `periodTicks` (0 = once). Starting a running timer restarts it.
  void SetTimer(GuiWidget* owner, uint16_t id, uint32_t ticks, uint32_t periodTicks);
  void KillTimer(GuiWidget* owner, uint16_t id);
  void KillTimers(const GuiWidget* owner);
  bool HasTimer(const GuiWidget* owner, uint16_t id) const;
  // Counts `ticks` ticks at once: each timer that falls due in them pushes
  // one merged message, and a periodic one keeps its phase.
  void TimerTick(uint32_t ticks = 1);
  // Ticks until the first timer falls due; kNoTimer when none runs.
  static constexpr uint32_t kNoTimer = UINT32_MAX;
  uint32_t TicksToNextTimer() const;

  // What drives TimerTick, told of every SetTimer.
  class TickDriver {
   public:
    virtual ~TickDriver() = default;
    virtual void BeforeTimerSet() = 0;  // count the ticks that have passed
    virtual void AfterTimerSet() = 0;   // be in time for the new timer
  };
  void SetTickDriver(TickDriver* driver) { driver_ = driver; }
  TickDriver* GetTickDriver() const { return driver_; }

 private:
  struct Timer {
    GuiWidget* owner;
    uint16_t id;
    uint32_t left;
    uint32_t period;
  };
  std::deque<GuiMessage> messages_;
  std::vector<Timer> timers_;
  IdlePump pump_;
  TickDriver* driver_ = nullptr;
};

}  // namespace ostrel::gui
