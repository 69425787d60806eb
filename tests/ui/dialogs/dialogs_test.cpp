// Modal use of the list screen, the message box and the yes/no question.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <new>
#include <ostream>
#include <vector>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/core/text_fit_check.h"
#include "tests/support/shown_text.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/screen/titled_list_screen.h"
#include "ui/screen/titled_screen.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

using testing::ScreenTest;

// Stands in for the screen beneath a dialog and logs each message before acting on it, so a test
// can read afterwards what got through, in order of arrival.
class RecordingScreen : public TitledScreen {
 public:
  RecordingScreen() : TitledScreen("Owner", false) {}
  int Message(const gui::GuiMessage& message) override {
    received.push_back(message);
    // A key is logged and answered with 0 without reaching TitledScreen, so the base class cannot
    // act on it and change the windows a test is counting.
    if (message.type == gui::kMsgKeyDown) return 0;
    return TitledScreen::Message(message);
  }
  // Leaves just key-downs and signals, in order. Other messages in the log would make an empty
  // check or an index into the list meaningless.
  std::vector<gui::GuiMessage> Input() const {
    std::vector<gui::GuiMessage> input;
    for (const gui::GuiMessage& m : received) {
      if (m.type == gui::kMsgKeyDown || gui::IsSignalType(m.type)) input.push_back(m);
    }
    return input;
  }
  int Count(gui::MessageType type) const {
    int n = 0;
    for (const gui::GuiMessage& m : received) n += m.type == type;
    return n;
  }
  std::vector<gui::GuiMessage> received;
};

// The id goes in twice: into the signal's type and into the parameter. value() relies on the id
// having a clicked signal, so pass ids for which one exists.
gui::GuiMessage Clicked(gui::GuiWidget* target, uint16_t id) {
  return gui::GuiMessage(gui::SignalTypeOf(id, gui::kSignalClicked).value(), int16_t(id), target);
}

class DialogTest : public ScreenTest {
 protected:
  // Feeds one scripted message per idle turn, then stops.
  void Script(std::vector<gui::GuiMessage> messages) {
    script_ = std::move(messages);
    next_ = 0;
    // The handler reads script_ and next_ when it is called, so a second Script() call starts
    // again from its own first message. Returning true keeps the running loop going to handle what
    // was pushed. Returning false once the list is used up ends the loop, so a dialog that ignores
    // the whole script cannot hang the test.
    SetIdle([this]() {
      if (next_ >= script_.size()) return false;
      queue_.Push(script_[next_++]);
      return true;
    });
  }
  std::vector<gui::GuiMessage> script_;
  // Index of the next message to push, hence also the number already pushed. A test can compare it
  // with the script's length to see that no earlier message ended the modal loop.
  size_t next_ = 0;
};

TEST_F(DialogTest, ModalListScreenIgnoresEnterAndClosesOnOkWith19) {
  auto* owner = new RecordingScreen;
  desktop_->Add(owner, true);
  auto* list = new TitledListScreen(gui::GuiRect(20, 40, 219, 279), "Pick", owner, false);
  desktop_->Add(list, true);
  gui::GuiMessage enter(gui::kMsgKeyDown, gui::kKeyEnter);
  // OK comes last on purpose. Had ENTER or the Apply click closed the list, RunModal would have
  // returned with next_ at 1 or 2 instead of 3.
  Script({enter, Clicked(list, gui::kIdApply), Clicked(list, gui::kIdOk)});
  // Starts at a value that is no button's id, so the check below proves that RunModal wrote the
  // clicked id.
  int clicked = -1;
  EXPECT_EQ(list->RunModal(&clicked), kListScreenClosedResult);
  EXPECT_EQ(clicked, gui::kIdOk);
  EXPECT_EQ(next_, 3u) << "ENTER and 1004 changed nothing";
  EXPECT_TRUE(owner->Input().empty()) << "nothing reached the owner while modal";
  RunLoop();
  EXPECT_EQ(desktop_->TopWindow(), owner);
}

TEST_F(DialogTest, ListScreenEscPostsOneCancelToTheOwner) {
  auto* owner = new RecordingScreen;
  desktop_->Add(owner, true);
  auto* list = new TitledListScreen(gui::GuiRect(20, 40, 219, 279), "Pick", owner, true);
  desktop_->Add(list, true);
  gui::GuiMessage esc(gui::kMsgKeyDown, gui::kKeyEsc);
  // An arbitrary mark. The cancel message has to carry the key's code and its word on to the
  // owner, and 7 shows that the word came from this very message.
  esc.word = 7;
  EXPECT_EQ(list->Message(esc), 1);
  RunLoop();
  EXPECT_EQ(owner->Count(kMsgListCancelled), 1);
  const auto it = std::find_if(owner->received.begin(), owner->received.end(),
                               [](const gui::GuiMessage& m) { return m.type == kMsgListCancelled; });
  EXPECT_EQ(it->parameter, gui::kKeyEsc);
  EXPECT_EQ(it->word, 7u);
  EXPECT_EQ(desktop_->TopWindow(), owner);
}

TEST_F(DialogTest, ListScreenHandsSignalsAndEnterToItsOwnerAtOnce) {
  auto* owner = new RecordingScreen;
  desktop_->Add(owner, true);
  auto* list = new TitledListScreen(gui::GuiRect(20, 40, 219, 279), nullptr, owner, false);
  desktop_->Add(list, true);
  list->Message(Clicked(list, 5));
  list->Message(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter));
  // Taken before any RunLoop, so both entries must have been handed over directly inside
  // list->Message and not by way of the queue.
  const std::vector<gui::GuiMessage> input = owner->Input();
  ASSERT_EQ(input.size(), 2u);
  EXPECT_EQ(input[0].type, gui::SignalType(5, gui::kSignalClicked));
  EXPECT_EQ(input[1].parameter, gui::kKeyEnter);
  list->SetCloseOnFocusLoss(1);
  desktop_->SetFocus(owner);
  RunLoop();
  EXPECT_EQ(Windows().size(), 1u) << "focus loss closed the list";
}

TEST_F(DialogTest, MessageBoxClosesAfterItsTimeoutInPeriodicTicks) {
  int ticks = 0;
  SetIdle([&]() {
    // The cap ends the loop after ten ticks if the box fails to time out. With a timeout of 3 the
    // box closes on the third tick, so the handler is not asked for a fourth.
    if (ticks >= 10) return false;
    ++ticks;
    PushTick();
    return true;
  });
  ShowMessageBox("Saved", "Note", nullptr, 3);
  EXPECT_EQ(ticks, 3);
  RunLoop();
  EXPECT_TRUE(Windows().empty());
}

TEST_F(DialogTest, PageKeyClosesTheBoxAndThenReachesTheScreenBeneath) {
  auto* owner = new RecordingScreen;
  desktop_->Add(owner, true);
  // Only one key is scripted, so a key-down that the owner receives later can come from nowhere
  // but the box passing this one on.
  Script({gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyPage)});
  ShowMessageBox("Text", "Title", owner, kBoxUntilKey);
  EXPECT_EQ(owner->Count(gui::kMsgKeyDown), 0) << "the key copy waits behind the box";
  // The owner holds the focus again before the waiting key is handled; the RunLoop below then
  // delivers it there.
  EXPECT_TRUE(owner->HasFocus());
  RunLoop();
  ASSERT_EQ(owner->Count(gui::kMsgKeyDown), 1);
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(DialogTest, EscClosesOnlyTheBox) {
  auto* owner = new RecordingScreen;
  desktop_->Add(owner, true);
  Script({gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEsc)});
  ShowMessageBox("Text", "Title", owner, kBoxUntilKey);
  // Runs the queue empty first. A passed-on copy of the key would arrive here, so the count of 0
  // after it shows that the box kept ESC for itself.
  RunLoop();
  EXPECT_EQ(owner->Count(gui::kMsgKeyDown), 0);
  EXPECT_EQ(desktop_->TopWindow(), owner);
}

// The widget that had the focus gets it back when the box closes; when it
// went while the box was up and the screen made another widget at its
// address, that other widget does not.
TEST_F(DialogTest, TheFocusGoesBackOnlyToTheWidgetThatHadIt) {
  // Both kinds of box block until they are closed, so the focus can be checked as soon as the call
  // returns.
  const std::function<void(gui::GuiWidget*)> boxes[] = {
      [](gui::GuiWidget* owner) { (new YesNoDialog("Delete it?", "Waypoint", owner, 0))->Run(); },
      [](gui::GuiWidget* owner) { ShowMessageBox("Text", "Title", owner, kBoxUntilKey); },
  };
  for (size_t box = 0; box < std::size(boxes); ++box) {
    for (bool replaced : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "box " << box << (replaced ? ", replaced" : ""));
      auto* owner = new RecordingScreen;
      desktop_->Add(owner, true);
      auto* first = new gui::GuiTextButton(gui::GuiRect(20, 100, 120, 130), "First", 1, gui::kStyleEnabled);
      auto* focused = new gui::GuiTextButton(gui::GuiRect(20, 140, 120, 170), "Second", 2, gui::kStyleEnabled);
      owner->AddToEnd(first, false);
      owner->AddToEnd(focused, false);
      // The second button is chosen so that a focus merely falling to the owner's first button
      // would not pass for a restored one.
      desktop_->SetFocus(focused);
      gui::GuiWidget* other = nullptr;
      bool done = false;
      // Acts on the first idle turn, when the box is already up and has taken over from the
      // button. The done flag makes it a single action, and a further idle turn ends the loop.
      SetIdle([&]() {
        if (done) return false;
        done = true;
        if (replaced) {
          // The button's life ends in its storage, where the screen's next
          // widget is made (as the allocator hands a freed address out
          // again).
          owner->Remove(focused, false);
          focused->~GuiTextButton();
          // Placement new gives the new button exactly the old one's address, and the same type
          // guarantees that it fits. Code that compared just the remembered pointer with the
          // owner's children would find a match and focus the wrong widget.
          other = new (focused) gui::GuiTextButton(gui::GuiRect(20, 180, 120, 210), "Other", 3, gui::kStyleEnabled);
          owner->AddToEnd(other, false);
        }
        queue_.Push(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEsc));
        return true;
      });
      boxes[box](owner);
      // Without this check a box that returned before its idle turn would leave other null, and
      // the comparison below would prove nothing.
      ASSERT_TRUE(done);
      if (replaced) {
        EXPECT_NE(desktop_->Focus(), other);
      } else {
        EXPECT_EQ(desktop_->Focus(), focused);
      }
      // Each of the four runs, two boxes with two variants, builds its own owner, so the last one
      // has to be gone before the next begins.
      delete owner;
    }
  }
}

// One row of the answer table. A key other than 0 takes the keyboard path and tapButton is then
// not read; key 0 taps the named button. For example {12, 0, kAnswerNo, true} presses key 12,
// expects No from Run and expects the owner to receive that key once.
struct AnswerCase {
  int key;        // 0: tap the button below
  int tapButton;  // 1006 or 1007
  int answer;
  bool keyGoesOn;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << "key " << c.key << ", button " << c.tapButton << " -> " << c.answer;
}

class YesNoAnswerTest : public DialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(YesNoAnswerTest, RunReturnsTheAnswer) {
  const AnswerCase& c = GetParam();
  auto* owner = new RecordingScreen;
  desktop_->Add(owner, true);
  auto* dialog = new YesNoDialog("Delete it?", "Waypoint", owner, 0);
  // Fetched before Run because the tap needs the buttons' positions, and Run does not return until
  // the question is answered.
  YesNoWindow* window = dialog->Window();
  if (c.key != 0) {
    Script({gui::GuiMessage(gui::kMsgKeyDown, int16_t(c.key))});
  } else {
    const gui::GuiRect r = (c.tapButton == kAnswerYes ? window->yesButton : window->noButton)->Rect();
    gui::GuiMessage down(gui::kMsgPointerDown);
    // Middle of the button: one at (74, 241, 108, 260) is tapped at (91, 250), the half being
    // dropped. Down and up use the same point, so the tap ends on the button where it began.
    down.point = gui::GuiPoint{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
    gui::GuiMessage up(gui::kMsgPointerUp);
    up.point = down.point;
    Script({down, up});
  }
  EXPECT_EQ(dialog->Run(), c.answer);
  RunLoop();
  // Counted after RunLoop, since a passed-on key is still queued when Run returns. For the tap
  // rows no key was sent at all, so the count must be 0.
  EXPECT_EQ(owner->Count(gui::kMsgKeyDown), c.keyGoesOn ? 1 : 0);
  EXPECT_EQ(desktop_->TopWindow(), owner);
}

// Of the four keys listed, all answer No but ESC alone is swallowed; the other three go on to the
// owner. Yes can be reached in this table only by tapping its button.
INSTANTIATE_TEST_SUITE_P(Answers, YesNoAnswerTest,
                         ::testing::Values(AnswerCase{gui::kKeyEsc, 0, kAnswerNo, false},
                                           AnswerCase{gui::kKeyPage, 0, kAnswerNo, true},
                                           AnswerCase{gui::kKeyMark, 0, kAnswerNo, true},
                                           AnswerCase{12, 0, kAnswerNo, true},
                                           AnswerCase{0, kAnswerYes, kAnswerYes, false},
                                           AnswerCase{0, kAnswerNo, kAnswerNo, false}));

// Both buttons hold their answers whole in every language ("\x82\xA2\x82\xA2\x82\xA6"
// is wider than "YES_").
TEST_F(DialogTest, YesAndNoShowWholeOnTheirButtonsInEveryLanguage) {
  testing::EveryLanguage([&](int language) {
    auto* dialog = new YesNoDialog("?", nullptr, nullptr, 1);
    YesNoWindow* window = dialog->Window();
    // The text check reads pixels from the display, so the dialog has to be painted before it.
    desktop_->DrawInvalid();
    for (gui::GuiTextButton* button : {window->yesButton, window->noButton}) {
      EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), button->Rect(), button->Text(), button->Font()))
          << "language " << language << ": " << button->Text();
    }
    // Closes the question again, so that the next language starts without this dialog on the
    // desktop.
    Script({gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEsc)});
    dialog->Run();
    RunLoop();
  });
}

// A caption's title shows whole above its white rule in every language: the
// Japanese glyphs, which fill their cell to its last row, are not drawn
// over by the rule (the bar is a row taller for them).
TEST_F(DialogTest, ACaptionsTitleShowsWholeAboveItsRuleInEveryLanguage) {
  testing::EveryLanguage([&](int language) {
    auto* screen = new TitledScreen(GetUiMessage(text::kSetupMenu), true);
    desktop_->Add(screen, true);
    desktop_->DrawInvalid();
    const gui::GuiRect bar = screen->Caption()->Rect();
    // The bar's last row alone is counted. It must hold as many white pixels as the bar is wide,
    // so a single gap in the rule fails the check.
    EXPECT_EQ(CountIn(gui::GuiRect(bar.left, bar.bottom, bar.right, bar.bottom), gui::kColorWhite), bar.Width())
        << "language " << language << ": the rule";
    EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), gui::GuiRect(bar.left, bar.top, bar.right, bar.bottom - 1),
                                     screen->Caption()->Text(), screen->Caption()->Font()))
        << "language " << language << ": the title above the rule";
    screen->Destroy();
    RunLoop();
  });
}

// A glyph on the rule is a text past its box: the check sees what the rule
// hides ("_" reaches the last row of the Latin default font's cell).
TEST_F(DialogTest, ACaptionGlyphOnTheRuleIsToldAsCut) {
  testing::UseLanguage(0);
  gui::TextFitRecorder fit;
  // The sink is shared by all text drawing and points to a local object. It is set just around the
  // one paint and taken out again before fit goes out of scope.
  gui::SetTextFitSink(&fit);
  auto* screen = new TitledScreen("Setup_Menu", true);
  desktop_->Add(screen, true);
  desktop_->DrawInvalid();
  gui::SetTextFitSink(nullptr);
  // Copied while the screen still exists, because the caption goes with it in Destroy.
  const gui::GuiRect bar = screen->Caption()->Rect();
  screen->Destroy();
  RunLoop();
  // English is restored ahead of the assertions: a failing ASSERT leaves the test at once, and the
  // next test would then run in the wrong language.
  testing::UseEnglishAgain();
  ASSERT_EQ(fit.cuts.size(), 1u);
  EXPECT_EQ(fit.cuts[0].text, "Setup_Menu");
  EXPECT_EQ(fit.cuts[0].box.bottom, bar.bottom - 1) << "the text's box ends above the rule";
  // The box stops one row above the bar's bottom and the ink reaches that bottom row, so the glyph
  // is cut by exactly one row.
  EXPECT_EQ(fit.cuts[0].ink.bottom, bar.bottom) << "\"_\" on the rule";
}

TEST_F(DialogTest, QuestionEndedByTheQuitReturns19) {
  auto* dialog = new YesNoDialog("Sure?", nullptr, nullptr, 1);
  Script({gui::GuiMessage(gui::kMsgQuit)});
  // A quit ends Run with the quit message's own number, which a caller can tell apart from the Yes
  // and No answers.
  EXPECT_EQ(dialog->Run(), gui::MessageNumber(gui::kMsgQuit));
  gui::GuiMessage left;
  // Looks at the queue after Run has returned. A modal loop that took the quit away would leave
  // the outer loops running.
  ASSERT_TRUE(queue_.PeekHead(left));
  EXPECT_EQ(left.type, gui::kMsgQuit) << "the quit goes on to the loops outside";
}

}  // namespace
}  // namespace ostrel
