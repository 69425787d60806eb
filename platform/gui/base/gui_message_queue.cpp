// The kit's message queue and timers.
#include "platform/gui/base/gui_message_queue.h"

#include <algorithm>

#include "platform/gui/base/gui_constants.h"

namespace ostrel::gui {

namespace {
// Keeps pending messages and running timers side by side and joins them when ticks are counted: a
// timer that falls due becomes a merged periodic message, taken later like any other. Widgets are
// held as plain pointers, so one that goes away needs Purge, ForgetSource and KillTimers before
// its memory is freed. The queue made last is the one Instance returns.
GuiMessageQueue* g_queue = nullptr;
}  // namespace

GuiMessageQueue::GuiMessageQueue() { g_queue = this; }

GuiMessageQueue::~GuiMessageQueue() {
  // A queue made later has already taken the pointer over and must keep it.
  if (g_queue == this) g_queue = nullptr;
}

GuiMessageQueue* GuiMessageQueue::Instance() { return g_queue; }

void GuiMessageQueue::Push(const GuiMessage& message) { messages_.push_back(message); }

void GuiMessageQueue::PushMerged(const GuiMessage& message) {
  for (GuiMessage& queued : messages_) {
    if (queued.type == message.type && queued.target == message.target && queued.parameter == message.parameter) {
      // The newer message inherits the old one's place, so it can be taken before messages that
      // were pushed ahead of it.
      queued = message;
      return;
    }
  }
  messages_.push_back(message);
}

void GuiMessageQueue::PushFront(const GuiMessage& message) { messages_.push_front(message); }

bool GuiMessageQueue::Take(GuiMessage& out) {
  if (messages_.empty()) return false;
  out = messages_.front();
  messages_.pop_front();
  return true;
}

bool GuiMessageQueue::PeekHead(GuiMessage& out) const {
  if (messages_.empty()) return false;
  out = messages_.front();
  return true;
}

void GuiMessageQueue::Clear() { messages_.clear(); }

void GuiMessageQueue::Purge(const GuiWidget* widget) {
  if (!widget) return;
  std::erase_if(messages_, [widget](const GuiMessage& m) {
    return m.target == widget || (m.type == kMsgDestroy && m.source == widget);
  });
}

void GuiMessageQueue::ForgetSource(const GuiWidget* widget) {
  for (GuiMessage& m : messages_) {
    if (m.source == widget) m.source = nullptr;
  }
}

void GuiMessageQueue::SetIdlePump(IdlePump pump) { pump_ = std::move(pump); }

bool GuiMessageQueue::Pump() {
  if (!pump_) return false;
  return pump_();
}

void GuiMessageQueue::SetTimer(GuiWidget* owner, uint16_t id, uint32_t ticks, uint32_t periodTicks) {
  if (!owner) return;
  // Passed ticks are counted before the new timer joins the list, or it would be charged for them.
  if (driver_) driver_->BeforeTimerSet();
  KillTimer(owner, id);
  // At least 1, since 0 left marks a finished timer.
  timers_.push_back(Timer{owner, id, std::max<uint32_t>(ticks, 1), periodTicks});
  if (driver_) driver_->AfterTimerSet();
}

void GuiMessageQueue::KillTimer(GuiWidget* owner, uint16_t id) {
  std::erase_if(timers_, [owner, id](const Timer& t) { return t.owner == owner && t.id == id; });
}

void GuiMessageQueue::KillTimers(const GuiWidget* owner) {
  std::erase_if(timers_, [owner](const Timer& t) { return t.owner == owner; });
}

bool GuiMessageQueue::HasTimer(const GuiWidget* owner, uint16_t id) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [owner, id](const Timer& t) { return t.owner == owner && t.id == id; });
}

void GuiMessageQueue::TimerTick(uint32_t ticks) {
  if (ticks == 0) return;
  std::vector<Timer> expired;
  for (Timer& t : timers_) {
    if (t.left > ticks) {
      t.left -= ticks;
      continue;
    }
    // With 3 left, period 5 and 10 ticks, expiries fall at 3 and 8; left becomes 5 - 7 % 5 = 3,
    // and one message stands for both.
    expired.push_back(t);
    // A periodic timer goes on from its last expiry within these ticks.
    t.left = t.period == 0 ? 0 : t.period - (ticks - t.left) % t.period;
  }
  // A periodic timer's new count lies between 1 and its period, so only one-shot timers are
  // dropped here.
  std::erase_if(timers_, [](const Timer& t) { return t.left == 0; });
  for (const Timer& t : expired) {
    PushMerged(GuiMessage(kMsgPeriodic, int16_t(t.id), t.owner));
  }
}

uint32_t GuiMessageQueue::TicksToNextTimer() const {
  uint32_t next = kNoTimer;
  for (const Timer& t : timers_) next = std::min(next, t.left);
  return next;
}

}  // namespace ostrel::gui
