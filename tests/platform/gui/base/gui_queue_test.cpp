// The kit's message queue: order, merged pushes, put-back, purge, timers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {
namespace {

// Drives one GuiMessageQueue by hand, with no desktop, and checks what comes out of it and in
// which order. Tests push messages or count timer ticks, then drain the queue with TakeAll and
// compare type, parameter, source and target. The two widgets serve only as addresses for targets,
// sources and timer owners; no message is dispatched to them. Expired timers arrive through the
// same queue, so TakeAll shows those as well.
class QueueTest : public ::testing::Test {
 protected:
  // Empties the queue, so a second call in one test sees only what was queued since the first.
  std::vector<GuiMessage> TakeAll() {
    std::vector<GuiMessage> all;
    GuiMessage m;
    while (queue.Take(m)) all.push_back(m);
    return all;
  }
  GuiMessageQueue queue;
  GuiWidget a{GuiRect(0, 0, 9, 9)};
  GuiWidget b{GuiRect(0, 0, 9, 9)};
};

TEST_F(QueueTest, MergedPushReplacesOnlySameTypeTargetAndParameter) {
  queue.Push(GuiMessage(kMsgMapCursor, 0, &a));
  queue.Push(GuiMessage(kMsgKeyDown, 11, &a));
  GuiMessage cursor(kMsgMapCursor, 0, &a);
  // The first cursor message has no such word, so this value tells below which of the two survived
  // the merge.
  cursor.word = 5 | (7 << 16);
  queue.PushMerged(cursor);                         // replaces the first, in place
  queue.PushMerged(GuiMessage(kMsgMapCursor, 1, &a));  // other parameter: added
  queue.PushMerged(GuiMessage(kMsgMapCursor, 0, &b));  // other target: added
  const auto all = TakeAll();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].type, kMsgMapCursor);
  EXPECT_EQ(all[0].word, uintptr_t(5 | (7 << 16)));
  EXPECT_EQ(all[1].type, kMsgKeyDown);
  EXPECT_EQ(all[2].parameter, 1);
  EXPECT_EQ(all[3].target, &b);
}

TEST_F(QueueTest, TakenMessageCanBePutBackAtTheHead) {
  queue.Push(GuiMessage(kMsgKeyDown, 5));
  queue.Push(GuiMessage(kMsgKeyDown, 6));
  GuiMessage head;
  ASSERT_TRUE(queue.Take(head));
  queue.PushFront(head);
  GuiMessage peeked;
  ASSERT_TRUE(queue.PeekHead(peeked));
  EXPECT_EQ(peeked.parameter, 5);
  EXPECT_EQ(queue.Size(), 2u);
}

TEST_F(QueueTest, PurgeDropsMessagesToTheWidgetAndItsDeletesButKeepsWhatItSent) {
  queue.Push(GuiMessage(kMsgKeyDown, 13, &a));
  // This message has no target and names the widget as its source, so a purge that compared
  // targets alone would leave it behind.
  queue.Push(GuiMessage(kMsgDestroy, 0, nullptr, &a));
  queue.Push(GuiMessage(SignalType(2, kSignalClicked), 2, &b, &a));
  queue.Push(GuiMessage(kMsgKeyDown, 13, &b));
  queue.Purge(&a);
  auto all = TakeAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].type, SignalType(2, kSignalClicked));
  EXPECT_EQ(all[0].source, &a);
  EXPECT_EQ(all[1].target, &b);
  queue.Push(GuiMessage(SignalType(2, kSignalClicked), 2, &b, &a));
  // The message stays queued and only its source pointer is cleared, so its receiver can't follow
  // a pointer to a widget that is gone.
  queue.ForgetSource(&a);
  all = TakeAll();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].source, nullptr);
}

TEST_F(QueueTest, TimersExpireAsMergedPeriodicMessagesWithTheirId) {
  // After the owner and id come the ticks to the first expiry and the period: a is due at ticks 2
  // and 4, b once at tick 3, as a period of 0 doesn't repeat.
  queue.SetTimer(&a, 7, 2, 2);
  queue.SetTimer(&b, 9, 3, 0);
  queue.TimerTick();
  EXPECT_TRUE(queue.IsEmpty());
  queue.TimerTick();  // a's timer expires
  queue.TimerTick();  // b's one-shot expires
  queue.TimerTick();  // a's again: merged with the one still queued
  auto all = TakeAll();
  // Three expiries leave two messages: a's at tick 4 merges into the one from tick 2, which keeps
  // its place ahead of b's.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].type, kMsgPeriodic);
  EXPECT_EQ(all[0].parameter, 7);
  EXPECT_EQ(all[0].target, &a);
  EXPECT_EQ(all[1].parameter, 9);
  EXPECT_EQ(all[1].target, &b);
  EXPECT_TRUE(queue.HasTimer(&a, 7));
  EXPECT_FALSE(queue.HasTimer(&b, 9));
  queue.KillTimers(&a);
  for (int i = 0; i < 5; ++i) queue.TimerTick();
  EXPECT_TRUE(queue.IsEmpty());
}

// Ticks counted at once expire what the same single ticks would, a periodic
// timer keeping its phase, with one merged message per timer.
TEST_F(QueueTest, SeveralTicksAtOnceKeepEveryTimersPhase) {
  queue.SetTimer(&a, 1, 3, 4);  // due at ticks 3, 7, 11 ...
  queue.SetTimer(&b, 2, 5, 0);  // once, at tick 5
  EXPECT_EQ(queue.TicksToNextTimer(), 3u);
  queue.TimerTick(2);
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_EQ(queue.TicksToNextTimer(), 1u);
  queue.TimerTick(6);  // ticks 3..8: a at 3 and 7, b at 5
  auto all = TakeAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].parameter, 1);
  EXPECT_EQ(all[1].parameter, 2);
  EXPECT_FALSE(queue.HasTimer(&b, 2));
  // Eight ticks have passed, and 11 - 8 = 3. Restarting the period at the end of the batch would
  // give 4 instead.
  EXPECT_EQ(queue.TicksToNextTimer(), 3u) << "a is next due at tick 11";
  queue.TimerTick(3);
  EXPECT_EQ(TakeAll().size(), 1u);
  queue.KillTimers(&a);
  EXPECT_EQ(queue.TicksToNextTimer(), GuiMessageQueue::kNoTimer);
}

TEST_F(QueueTest, TheTickDriverHearsOfEveryTimerSet) {
  struct Driver : GuiMessageQueue::TickDriver {
    void BeforeTimerSet() override { calls += "b" + std::to_string(timers()); }
    void AfterTimerSet() override { calls += "a" + std::to_string(timers()); }
    std::function<uint32_t()> timers;
    std::string calls;
  } driver;
  // Reports 0 or 1 timers at the moment of each hook, which shows on which side of the insertion
  // the hook ran.
  driver.timers = [this] { return queue.TicksToNextTimer() == GuiMessageQueue::kNoTimer ? 0u : 1u; };
  queue.SetTickDriver(&driver);
  queue.SetTimer(&a, 1, 3, 0);
  queue.SetTimer(nullptr, 2, 3, 0);
  // The driver is a local of this test while the queue belongs to the fixture, so it is detached
  // before it goes out of scope.
  queue.SetTickDriver(nullptr);
  EXPECT_EQ(driver.calls, "b0a1") << "before the timer is in, after it is; none for no owner";
}

TEST_F(QueueTest, PumpReportsWhetherInputCanStillCome) {
  EXPECT_FALSE(queue.Pump());
  int calls = 0;
  // Returns true on the first call and false on the second; Pump must hand on both answers.
  queue.SetIdlePump([&calls]() { return ++calls < 2; });
  EXPECT_TRUE(queue.Pump());
  EXPECT_FALSE(queue.Pump());
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace ostrel::gui
