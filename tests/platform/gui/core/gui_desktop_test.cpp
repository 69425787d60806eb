// The desktop: focus and routing, deferred delete, modal loops, close ids.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "platform/gui/core/gui_bitmap_button.h"
#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/core/gui_scroll_bar.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/controls/gui_title_bar.h"
#include "tests/platform/gui_test_kit.h"

namespace ostrel::gui {
namespace {

using testing::KitTest;
using testing::RecordingWindow;

class DesktopTest : public KitTest {};

TEST_F(DesktopTest, KeysGoToTheFocusWidgetAndWhatItLeavesReachesItsWindow) {
  auto* window = new RecordingWindow(GuiRect(10, 10, 200, 200));
  auto* first = new GuiTextButton(GuiRect(20, 20, 80, 40), "A", 2);
  auto* second = new GuiTextButton(GuiRect(20, 50, 80, 70), "B", 3);
  window->Add(first, false);
  window->Add(second, false);  // in front: the first child
  desktop_->Add(window);
  EXPECT_EQ(desktop_->Focus(), second);
  EXPECT_TRUE(window->HasFocus());
  EXPECT_TRUE(second->HasFocus());

  PushKey(kKeyEnter);  // clicks B
  PushKey(kKeyDown);   // the focus moves on to A
  PushKey(kKeyEnter);  // clicks A
  PushKey(kKeyEsc);    // no button uses it: the window gets it
  RunLoop();

  std::vector<int> signals;
  for (const GuiMessage& m : window->received) {
    if (IsSignalType(m.type)) signals.push_back(MessageNumber(m.type));
  }
  EXPECT_EQ(signals, (std::vector<int>{184, 168}));
  EXPECT_EQ(desktop_->Focus(), first);
  EXPECT_FALSE(second->HasFocus());
  bool sawEsc = false;
  for (const GuiMessage& m : window->received) sawEsc |= m.type == kMsgKeyDown && m.parameter == kKeyEsc;
  EXPECT_TRUE(sawEsc);
}

TEST_F(DesktopTest, UntargetedMessagesAreRoutedByType) {
  auto* beneath = new RecordingWindow(GuiRect(0, 0, 239, 319), 20002);
  auto* top = new RecordingWindow(GuiRect(20, 20, 200, 200), 20000);
  auto* child = new RecordingWindow(GuiRect(30, 30, 100, 100), 20001);
  top->Add(child, false);
  desktop_->Add(beneath);
  desktop_->Add(top);
  beneath->received.clear();
  top->received.clear();
  child->received.clear();

  queue_.Push(GuiMessage(kMsgPeriodic));                // to the top window
  queue_.Push(GuiMessage(kFirstProgramMessage, 20002));                // to the widget with id 20002
  queue_.Push(GuiMessage(kFirstProgramMessage, 20001));                // found below the top window
  queue_.Push(GuiMessage(kFirstProgramMessage, 0));                    // id 0 names nobody
  queue_.Push(GuiMessage(kMsgKeyDown, 'a'));            // to the focus widget
  RunLoop();

  EXPECT_EQ(top->Count(kMsgPeriodic), 1);
  EXPECT_EQ(beneath->Count(kMsgPeriodic), 0);
  EXPECT_EQ(beneath->Count(kFirstProgramMessage), 1);
  EXPECT_EQ(child->Count(kFirstProgramMessage), 1);
  EXPECT_EQ(top->Count(kFirstProgramMessage), 0);
  EXPECT_EQ(desktop_->Focus(), child);
  EXPECT_EQ(child->Count(kMsgKeyDown), 1);
  EXPECT_EQ(desktop_->Find(20001), child);
  EXPECT_EQ(top->Find(20001), child);
}

TEST_F(DesktopTest, WhenTheTopWindowGoesTheOneBeneathGetsTheFocusAgain) {
  auto* lower = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* upper = new RecordingWindow(GuiRect(20, 20, 200, 200));
  desktop_->Add(lower);
  EXPECT_EQ(lower->Count(kMsgFocusGained), 1);
  desktop_->Add(upper);
  EXPECT_EQ(lower->Count(kMsgFocusLost), 1);
  EXPECT_FALSE(lower->HasFocus());
  EXPECT_EQ(desktop_->TopWindow(), upper);

  upper->Destroy();
  EXPECT_EQ(desktop_->TopWindow(), lower);
  EXPECT_EQ(lower->Count(kMsgFocusGained), 2);
  EXPECT_TRUE(lower->HasFocus());

  auto* behind = new RecordingWindow(GuiRect(0, 0, 50, 50));
  desktop_->AddToEnd(behind);
  EXPECT_EQ(desktop_->Children().back(), behind);
  EXPECT_EQ(desktop_->Focus(), lower);
  EXPECT_EQ(behind->Count(kMsgFocusGained), 0);
  RunLoop();
}

// A window that destroys itself on ENTER and keeps using its members, also
// across a nested modal loop.
// Records whether it is the top window when it gains the focus.
class TopCheckingWindow : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  int Message(const GuiMessage& message) override {
    if (message.type == kMsgFocusGained) wasTopOnFocus = Desktop()->TopWindow() == this;
    return RecordingWindow::Message(message);
  }
  bool wasTopOnFocus = false;
};

TEST_F(DesktopTest, TheWindowBeneathIsAlreadyTopmostWhenItGetsTheFocus) {
  auto* lower = new TopCheckingWindow(GuiRect(0, 0, 239, 319));
  desktop_->Add(lower);
  auto* upper = new RecordingWindow(GuiRect(20, 20, 200, 200));
  desktop_->Add(upper);
  lower->wasTopOnFocus = false;
  desktop_->Remove(upper, false);
  EXPECT_TRUE(lower->wasTopOnFocus);
  EXPECT_EQ(upper->Count(kMsgFocusLost), 1);
  delete upper;
}

TEST_F(DesktopTest, RemovingTheFocusedChildLeavesItsWindowTheFocusWithoutANewFocusMessage) {
  auto* screen = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* panel = new RecordingWindow(GuiRect(10, 10, 200, 200));
  auto* button = new GuiTextButton(GuiRect(20, 20, 80, 40), "B", 3);
  panel->Add(button, false);
  screen->Add(panel, false);
  desktop_->Add(screen);
  ASSERT_EQ(desktop_->Focus(), button);
  const int screenGains = screen->Count(kMsgFocusGained);
  const int panelGains = panel->Count(kMsgFocusGained);
  button->Destroy();
  EXPECT_EQ(desktop_->Focus(), panel);
  EXPECT_TRUE(panel->HasFocus());
  EXPECT_TRUE(screen->HasFocus());
  EXPECT_EQ(screen->Count(kMsgFocusGained), screenGains);
  EXPECT_EQ(panel->Count(kMsgFocusGained), panelGains);
  RunLoop();
}

TEST_F(DesktopTest, ScrollArrowClicksNeverCloseAWindow) {
  auto* window = new RecordingWindow(GuiRect(0, 0, 239, 319));
  window->SetScrollMode(kScrollVertical);
  desktop_->Add(window);
  GuiWidget* arrow = window->VerticalBar()->Find(kIdScrollUp);
  ASSERT_NE(arrow, nullptr);
  window->Message(GuiMessage(SignalType(kIdScrollUp, kSignalClicked), kIdScrollUp, window, arrow));
  EXPECT_EQ(desktop_->TopWindow(), window);
}

TEST_F(DesktopTest, RemoveRedrawsWhatLayBeneathOnlyWhenAsked) {
  auto* window = new RecordingWindow(GuiRect(20, 30, 119, 129));
  desktop_->Add(window);
  display_.TakeInvalid();
  desktop_->Remove(window, false);
  EXPECT_TRUE(display_.PendingInvalid().IsEmpty());
  desktop_->Add(window);
  display_.TakeInvalid();
  desktop_->Remove(window, true);
  EXPECT_EQ(display_.PendingInvalid(), GuiRect(20, 30, 119, 129));
  delete window;
}

class SelfDestroyingWindow : public GuiWindow {
 public:
  SelfDestroyingWindow(bool* deleted) : GuiWindow(GuiRect(0, 0, 239, 319)), deleted_(deleted) {}
  ~SelfDestroyingWindow() override { *deleted_ = true; }
  int Message(const GuiMessage& message) override {
    if (message.type == kMsgKeyDown && message.parameter == kKeyEnter) {
      Destroy();
      stillHere = 1;
      aliveAfterDestroy = !*deleted_;
      nestedResult = RunNestedBox();
      aliveAfterNestedLoop = !*deleted_;
      Destroy();  // a second destroy must not delete it twice
      stillHere += 1;
      return 0;
    }
    return GuiWindow::Message(message);
  }
  int RunNestedBox();
  int stillHere = 0;
  bool aliveAfterDestroy = false;
  bool aliveAfterNestedLoop = false;
  int nestedResult = 0;

 private:
  bool* deleted_;
};

// Closes itself with OK after a number of its timer ticks.
class TimedBox : public GuiWindow {
 public:
  TimedBox(int ticks, int result, GuiWidget* alsoDestroy = nullptr)
      : GuiWindow(GuiRect(30, 30, 200, 150)), left_(ticks), result_(result), alsoDestroy_(alsoDestroy) {
    StartTimer(1, 1, 1);
  }
  int Message(const GuiMessage& message) override {
    if (message.type == kMsgPeriodic && message.parameter == 1 && alsoDestroy_) {
      alsoDestroy_->Destroy();  // destroyed again inside the nested loop
      alsoDestroy_ = nullptr;
    }
    if (message.type == kMsgPeriodic && message.parameter == 1 && --left_ == 0) {
      Close(result_);
      return 0;
    }
    return GuiWindow::Message(message);
  }

 private:
  int left_;
  int result_;
  GuiWidget* alsoDestroy_;
};

int SelfDestroyingWindow::RunNestedBox() {
  auto* box = new TimedBox(3, kIdOk, this);
  Desktop()->Add(box);
  return box->RunModal();
}

TEST_F(DesktopTest, DestroyedWidgetLivesUntilItsHandlerHasReturned) {
  bool deleted = false;
  auto* window = new SelfDestroyingWindow(&deleted);
  desktop_->Add(window);
  PushKey(kKeyEnter, window);
  int idle = 0;
  bool deletedWhileHandlerRan = true;
  RunLoop([&]() {
    queue_.TimerTick();
    if (idle++ == 0) deletedWhileHandlerRan = deleted;  // first idle: inside the nested loop
    return idle < 20;
  });
  EXPECT_FALSE(deletedWhileHandlerRan);
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(desktop_->Children().empty());
}

TEST_F(DesktopTest, HandlerResultsAreReadAfterDestroyBeforeDeletion) {
  // The handler ran to its end with the object intact (ASan checks the reads).
  bool deleted = false;
  auto* window = new SelfDestroyingWindow(&deleted);
  desktop_->Add(window);
  queue_.SetIdlePump([this]() {
    queue_.TimerTick();
    return true;
  });
  window->Message(GuiMessage(kMsgKeyDown, kKeyEnter, window));  // outside any loop: nested box runs
  queue_.SetIdlePump(nullptr);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(window->stillHere, 2);
  EXPECT_TRUE(window->aliveAfterDestroy);
  EXPECT_TRUE(window->aliveAfterNestedLoop);
  EXPECT_EQ(window->nestedResult, kIdOk);
  RunLoop();
  EXPECT_TRUE(deleted);
}

// The outer modal window counts its timer ticks; on the second it runs an
// inner modal box; its own ticks keep coming while the inner loop runs.
class OuterWindow : public GuiWindow {
 public:
  OuterWindow() : GuiWindow(GuiRect(0, 0, 239, 319)) { StartTimer(5, 1, 1); }
  int Message(const GuiMessage& message) override {
    if (message.type == kMsgPeriodic && message.parameter == 5) {
      ++ticks;
      if (ticks == 2) {
        const int before = ticks;
        auto* inner = new TimedBox(4, kIdNo);
        Desktop()->Add(inner);
        innerResult = inner->RunModal();
        ticksDuringInner = ticks - before;
      }
      if (ticks == 8) Close(kIdOk);
      return 0;
    }
    if (message.type == kMsgPeriodic && message.parameter == 0) ++periodic;
    return GuiWindow::Message(message);
  }
  int ticks = 0;
  int ticksDuringInner = 0;
  int innerResult = 0;
  int periodic = 0;
};

TEST_F(DesktopTest, NestedModalLoopsKeepTimersFlowing) {
  auto* outer = new OuterWindow;
  desktop_->Add(outer);
  queue_.SetIdlePump([this]() {
    queue_.TimerTick();
    return true;
  });
  const int result = outer->RunModal();
  queue_.SetIdlePump(nullptr);
  EXPECT_EQ(result, kIdOk);
  EXPECT_EQ(outer->innerResult, kIdNo);
  EXPECT_GE(outer->ticksDuringInner, 3);
  EXPECT_EQ(outer->ticks, 8);
  RunLoop();
  EXPECT_TRUE(desktop_->Children().empty());
}

class QuitDuringModal : public GuiWindow {
 public:
  QuitDuringModal() : GuiWindow(GuiRect(0, 0, 239, 319)) {}
  int Message(const GuiMessage& message) override {
    if (message.type == kMsgKeyDown && message.parameter == kKeyEnter) {
      auto* inner = new TimedBox(1000, kIdOk);
      Desktop()->Add(inner);
      innerResult = inner->RunModal();
      return 0;
    }
    return GuiWindow::Message(message);
  }
  int innerResult = 0;
};

TEST_F(DesktopTest, QuitEndsModalLoopsAndTheExecuteLoopStillSeesIt) {
  auto* window = new QuitDuringModal;
  desktop_->Add(window);
  PushKey(kKeyEnter, window);
  int idle = 0;
  bool quitPushed = false;
  const int code = RunLoop([&]() {
    queue_.TimerTick();
    if (++idle == 5) {
      queue_.Push(GuiMessage(kMsgQuit, 7, desktop_.get()));
      quitPushed = true;
    }
    return idle < 50;
  });
  EXPECT_TRUE(quitPushed);
  EXPECT_EQ(window->innerResult, MessageNumber(kMsgQuit));
  EXPECT_EQ(code, 7);  // the execute loop ended on the same quit
  EXPECT_LT(idle, 50);
}

struct CloseCase {
  uint16_t id;
  int expected;  // the modal result; 0 = the window stays open
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const CloseCase& c, std::ostream* os) { *os << "id " << c.id << " -> " << c.expected; }

class CloseIdTest : public KitTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseIdTest, ClickedSignalOfAStandardIdClosesWithThatId) {
  const CloseCase c = GetParam();
  auto* window = new RecordingWindow(GuiRect(20, 20, 200, 200));
  desktop_->Add(window);
  queue_.Push(GuiMessage(SignalTypeOf(c.id, kSignalClicked).value(), int16_t(c.id), window));
  const int result = window->RunModal();  // ends with 19 when nothing closed it and input ran out
  if (c.expected) {
    EXPECT_EQ(result, c.expected);
    EXPECT_TRUE(desktop_->Children().empty());
  } else {
    EXPECT_EQ(result, MessageNumber(kMsgQuit));
    EXPECT_EQ(desktop_->TopWindow(), window);
  }
}

INSTANTIATE_TEST_SUITE_P(StandardIds, CloseIdTest,
                         ::testing::Values(CloseCase{1000, 1000}, CloseCase{1002, 1002}, CloseCase{1003, 1003},
                                           CloseCase{1004, 0}, CloseCase{1005, 1005}, CloseCase{1006, 1006},
                                           CloseCase{1007, 1007}, CloseCase{1008, 1008}, CloseCase{1001, 0},
                                           CloseCase{2, 0}));

TEST_F(DesktopTest, SignalTypesFollowTheIdFormula) {
  EXPECT_EQ(MessageNumber(SignalType(1, kSignalSelect)), 157);
  EXPECT_EQ(MessageNumber(SignalType(kIdOk, kSignalClicked)), 16168);
  EXPECT_EQ(MessageNumber(SignalType(kIdNo, kSignalClicked)), 16248);
  EXPECT_EQ(MessageNumber(SignalType(kIdScrollDown, kSignalClicked)), 16152);
}

// A signal type is always a signal: an id below 0, a signal past 15 or a
// type past the last signal message gives none (SignalType refuses the
// same when the program is compiled), never a kit or program message.
TEST_F(DesktopTest, SignalTypeOfAnIdKnownAtRunTimeStaysAmongTheSignals) {
  struct Case {
    int id, signal;
    int expected;  // the message number; 0 for none
  };
  for (const Case c : {Case{1015, 15, 16383}, Case{0, 0, 128}, Case{-8, 3, 0}, Case{-1, 15, 0}, Case{1016, 0, 0},
                       Case{20002, kSignalSelect, 0}, Case{0, 16, 0}, Case{2, -1, 0}}) {
    const std::optional<MessageType> type = SignalTypeOf(c.id, c.signal);
    EXPECT_EQ(type ? MessageNumber(*type) : 0, c.expected) << "id " << c.id << ", signal " << c.signal;
    if (type) {
      EXPECT_TRUE(IsSignalType(*type));
    }
  }
  // A widget whose id has no signal of its own makes no message of one (a
  // drop-down field or a framed button makes its select signal directly),
  // where its signal once wrapped into the program's messages.
  GuiWidget widget(GuiRect(0, 0, 10, 10), 20002);
  EXPECT_EQ(widget.MakeSignal(kSignalSelect, 0).type, MessageType());
  GuiWidget fits(GuiRect(0, 0, 10, 10), 7);
  EXPECT_EQ(fits.MakeSignal(kSignalSelect, 0).type, SignalType(7, kSignalSelect));
}

TEST_F(DesktopTest, OkButtonClickEndsTheModalLoopWithItsId) {
  auto* window = new GuiDecoratedWindow(GuiRect(23, 50, 215, 272), 0, 20);
  auto* ok = new GuiTextButton(GuiRect(73, 240, 165, 264), "OK", kIdOk);
  window->Add(ok, false);
  desktop_->Add(window);
  EXPECT_EQ(desktop_->Focus(), ok);
  PushKey(kKeyEnter);
  EXPECT_EQ(window->RunModal(), kIdOk);
}

TEST_F(DesktopTest, CloseMessageAndTitleBarCloseButtonCloseWith1000) {
  auto* window = new GuiDecoratedWindow(GuiRect(0, 0, 239, 318), 0, 2);
  window->Add(new GuiTitleBar("Title", kStyleCloseButton | kFrameNone));
  desktop_->Add(window);
  const GuiRect button = window->TitleBar()->CloseButton()->Rect();
  EXPECT_EQ(button, GuiRect(3, 3, 16, 16));  // (2, 2, 15, 15) from the bar, inside the 1-pixel frame
  PushTap(button.left + 3, button.top + 3);
  EXPECT_EQ(window->RunModal(), kIdClose);

  auto* second = new GuiWindow(GuiRect(0, 0, 100, 100));
  desktop_->Add(second);
  queue_.Push(GuiMessage(kMsgClose));
  EXPECT_EQ(second->RunModal(), kIdClose);
}

TEST_F(DesktopTest, ModalLoopEndsWhenItsWindowIsDestroyedWithoutClosing) {
  auto* window = new RecordingWindow(GuiRect(0, 0, 100, 100));
  desktop_->Add(window);
  queue_.Push(GuiMessage(kMsgKeyDown, kKeyEsc, window));
  // A plain window passes ESC on; destroy it from outside after one message.
  int idle = 0;
  queue_.SetIdlePump([&]() {
    if (idle++ == 0) window->Destroy();
    return idle < 5;
  });
  EXPECT_EQ(window->RunModal(), 0);
  queue_.SetIdlePump(nullptr);
}

}  // namespace
}  // namespace ostrel::gui
