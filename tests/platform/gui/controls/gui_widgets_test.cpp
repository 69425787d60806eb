// Smaller kit widgets: scroll bar, notebook, slider, buttons, bitmap prompt,
// dialog, and what Destroy stops.
#include <gtest/gtest.h>

#include "platform/gui/core/gui_bitmap_button.h"
#include "platform/gui/controls/gui_bitmap_prompt.h"
#include "platform/gui/controls/gui_check_box.h"
#include "platform/gui/windows/gui_dialog.h"
#include "platform/gui/core/gui_kit_bitmaps.h"
#include "platform/gui/windows/gui_notebook.h"
#include "platform/gui/core/gui_scroll_bar.h"
#include "platform/gui/controls/gui_slider.h"
#include "platform/gui/controls/gui_text_button.h"
#include "tests/platform/gui_test_kit.h"

namespace ostrel::gui {
namespace {

using testing::KitTest;
using testing::RecordingWindow;

// Runs the kit's smaller controls on a desktop with a message queue. Tests queue keys, taps and
// pointer messages, let RunLoop dispatch them, and then check the control's state, the messages
// its RecordingWindow owner received and sometimes pixels. A value set by the program must send no
// signal, so signal counts separate the user's changes from the program's. A few tests use a
// control without any window, or call Message directly, where dispatch doesn't matter.
class WidgetsTest : public KitTest {};

TEST_F(WidgetsTest, ScrollBarArrowsStepAndTrackPressesPageWithASignedMove) {
  auto* owner = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* bar = new GuiVScrollBar(GuiRect(200, 20, 215, 219));
  owner->Add(bar, false);
  desktop_->Add(owner);
  // In order: minimum, maximum, position, step and visible amount. The last is also the page size,
  // and the highest position is 100 - 10 = 90.
  bar->Reset(GuiScrollInfo{0, 100, 0, 1, 10});
  const GuiRect thumb = bar->ThumbRect();
  EXPECT_EQ(thumb.top, bar->TrackRect().top);

  // Sent to the bar as if its lower arrow had been clicked, so no arrow coordinates are needed.
  queue_.Push(GuiMessage(SignalType(kIdScrollDown, kSignalClicked), kIdScrollDown, bar));  // 16152
  GuiMessage below(kMsgPointerDown, 0, bar);
  // This point lies between the thumb and the lower arrow, where a press moves by a page.
  below.point = GuiPoint{207, 200};
  queue_.Push(below);
  queue_.Push(GuiMessage(SignalType(kIdScrollUp, kSignalClicked), kIdScrollUp, bar));  // 16136
  RunLoop();

  std::vector<std::pair<int, int>> moves;  // (old position, move)
  for (const GuiMessage& m : owner->received) {
    if (m.type == kMsgVScroll) moves.emplace_back(m.parameter, m.scrollMove);
  }
  // Each message carries the position before its move: 0 + 1 = 1, 1 + 10 = 11, 11 - 1 = 10. The
  // sign of the move gives the direction.
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 1}, {1, 10}, {11, -1}}));
  EXPECT_EQ(bar->Info().position, 10);

  GuiMessage above(kMsgPointerDown, 0, bar);
  above.point = GuiPoint{207, int16_t(bar->TrackRect().top)};
  // The first press takes 10 to 0. After that the thumb itself lies under the point, and the
  // position must stay at 0.
  for (int i = 0; i < 5; ++i) bar->Message(above);  // pages up, stops at the start
  EXPECT_EQ(bar->Info().position, 0);
  bar->Reset(GuiScrollInfo{0, 100, 500, 1, 10});
  EXPECT_EQ(bar->Info().position, 90);  // clamped to max - visible
}

TEST_F(WidgetsTest, ScrollBarThumbFollowsTheDraggingPen) {
  auto* owner = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* bar = new GuiVScrollBar(GuiRect(200, 20, 215, 219));
  owner->Add(bar, false);
  desktop_->Add(owner);
  bar->Reset(GuiScrollInfo{0, 100, 0, 1, 10});
  const GuiRect track = bar->TrackRect();
  const GuiRect thumb = bar->ThumbRect();
  // The pixels the thumb can move; they stand for the positions 0..90.
  const int travel = track.Height() - thumb.Height();
  // The messages name no target, so the desktop has to find the receiver: the widget under the pen
  // or, during a drag, the bar that holds it.
  auto pen = [&](MessageType type, int y) {
    GuiMessage m(type, 0, nullptr);
    m.point = GuiPoint{207, int16_t(y)};
    queue_.Push(m);
  };
  // Two pixels below the thumb's top, so a thumb that jumped to the pen instead of keeping this
  // distance would end up off the start.
  const int grab = thumb.top + 2;
  pen(kMsgPointerDown, grab);       // on the thumb: grabbed, not paged
  pen(kMsgPointerMove, grab + travel / 2);
  pen(kMsgPointerMove, 319);        // off the bar: still the bar's, clamped
  pen(kMsgPointerMove, grab);       // back to the start
  pen(kMsgPointerUp, grab);
  pen(kMsgPointerMove, grab + travel);  // released: no move
  RunLoop();

  std::vector<int> positions;
  for (const GuiMessage& m : owner->received) {
    if (m.type == kMsgVScroll) positions.push_back(m.scrollPosition);
  }
  // Only the three moves made while the thumb was held report a position; the press, the release
  // and the move after it add none.
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_NEAR(positions[0], 45, 1) << "half the travel is half of max - visible";
  EXPECT_EQ(positions[1], 90);
  EXPECT_EQ(positions[2], 0);
  EXPECT_EQ(bar->Info().position, 0);
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_EQ(bar->ThumbRect().top, track.top) << "the thumb drawn where the pen left it";
}

TEST_F(WidgetsTest, ScrollBarArrowsAreTheStandardIds) {
  GuiHScrollBar bar(GuiRect(0, 0, 99, 15));
  ASSERT_NE(bar.Find(kIdScrollUp), nullptr);
  ASSERT_NE(bar.Find(kIdScrollDown), nullptr);
  // The arrows exist from construction, without a desktop. Each is a 16 pixel square at one end of
  // the 100 pixel bar, so the second starts at 100 - 16 = 84.
  EXPECT_EQ(bar.Find(kIdScrollUp)->Rect(), GuiRect(0, 0, 15, 15));
  EXPECT_EQ(bar.Find(kIdScrollDown)->Rect(), GuiRect(84, 0, 99, 15));
}

TEST_F(WidgetsTest, CheckBoxTogglesByEnterAndTapAndSignalsEachToggle) {
  auto* owner = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* box = new GuiCheckBox(GuiRect(6, 252, 200, 270), "Control Point", 12);
  owner->Add(box, false);
  desktop_->Add(owner);
  desktop_->SetFocus(box);
  PushKey(kKeyEnter);
  RunLoop();
  EXPECT_TRUE(box->IsChecked());
  PushTap(10, 260);
  RunLoop();
  EXPECT_FALSE(box->IsChecked());
  box->SetChecked(true);  // set by the program: no signal
  RunLoop();
  int clicks = 0;
  for (const GuiMessage& m : owner->received) {
    if (m.type == SignalType(12, kSignalClicked)) {
      ++clicks;
      EXPECT_EQ(m.source, box);
      EXPECT_EQ(m.parameter, 12);
    }
  }
  // One from ENTER and one from the tap; a third would mean that SetChecked signals too.
  EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetsTest, NotebookSwitchesPagesWithLeftRightAndTabTaps) {
  auto* screen = new GuiWindow(GuiRect(0, 0, 239, 319), 0, kFrameNone);
  auto* book = new GuiNotebook(GuiRect(0, 0, 239, 319), 2, 0, 0x0501);
  book->SetTabText(0, "Format");
  book->SetTabText(1, "Display");
  auto* format = new GuiCheckBox(book->ClientRect(), "a", 1);
  auto* displayPage = new GuiCheckBox(book->ClientRect(), "b", 2);
  book->SetPage(0, format);
  book->SetPage(1, displayPage);
  // Switches there and back while the notebook is not yet on the desktop, which must leave page 0
  // as the only one attached.
  book->ShowPage(1);
  book->ShowPage(0);
  screen->Add(book, false);
  desktop_->Add(screen);
  EXPECT_EQ(book->CurrentPage(), 0);
  EXPECT_EQ(format->Parent(), book);
  // A page that isn't shown has no parent, so it can get neither the focus nor keys through the
  // notebook.
  EXPECT_EQ(displayPage->Parent(), nullptr);
  EXPECT_EQ(book->ClientRect().top, book->TabHeight());

  PushKey(kKeyRight);  // the check box passes it on to the notebook
  RunLoop();
  EXPECT_EQ(book->CurrentPage(), 1);
  // Switching also moves the focus into the new page; otherwise the next key would go to a page no
  // longer shown.
  EXPECT_EQ(desktop_->Focus(), displayPage);
  PushKey(kKeyRight);  // round from the last page to the first
  RunLoop();
  EXPECT_EQ(book->CurrentPage(), 0);
  EXPECT_EQ(desktop_->Focus(), format);
  PushKey(kKeyLeft);  // and back from the first to the last
  RunLoop();
  EXPECT_EQ(book->CurrentPage(), 1);
  const GuiRect firstTab = book->TabRect(0);
  PushTap(firstTab.left + 3, firstTab.top + 3);
  RunLoop();
  EXPECT_EQ(book->CurrentPage(), 0);
  EXPECT_EQ(display_.GetPixel(firstTab.right - 2, firstTab.top + 2), kColorBlue);  // the current tab
}

TEST_F(WidgetsTest, SliderKeepsItsValueInRangeAndMovesItsKnob) {
  // The arguments after the rectangle are minimum, maximum, id, style and starting value.
  GuiSlider slider(GuiRect(16, 92, 225, 128), 0, 100, 0, 0x1102, 50);
  EXPECT_EQ(slider.Value(), 50);
  const int middle = slider.KnobX();
  slider.SetValue(150, false);
  EXPECT_EQ(slider.Value(), 100);
  EXPECT_GT(slider.KnobX(), middle);
  slider.SetValue(-3, false);
  EXPECT_EQ(slider.Value(), 0);
  EXPECT_LT(slider.KnobX(), middle);
}

TEST_F(WidgetsTest, SliderTakesKeysWhenFocusedAndPenPressesAndSignalsUserChanges) {
  auto* owner = new RecordingWindow(GuiRect(0, 0, 239, 319));
  // Starts one below the maximum, so the first Right reaches 100 and the second has nothing left
  // to change.
  auto* slider = new GuiSlider(GuiRect(16, 92, 225, 128), 0, 100, 7, kStyleEnabled | 0x1102, 99);
  owner->Add(slider, false);
  desktop_->Add(owner);
  desktop_->SetFocus(slider);
  PushKey(kKeyRight);
  PushKey(kKeyRight);  // at the top already: no change, no signal
  RunLoop();
  EXPECT_EQ(slider->Value(), 100);
  PushKey(kKeyLeft);
  RunLoop();
  EXPECT_EQ(slider->Value(), 99);
  PushTap(slider->Rect().left, 110);  // left of the track: the minimum
  RunLoop();
  EXPECT_EQ(slider->Value(), 0);
  // ValueAt gives the end values at the slider's outer edges, so this is (0 + 100) / 2 = 50.
  const int middle = (slider->ValueAt(slider->Rect().left) + slider->ValueAt(slider->Rect().right)) / 2;
  EXPECT_EQ(slider->ValueAt(slider->KnobX()), slider->Value());
  slider->SetValue(middle);  // set by the program: no signal
  // KnobX and ValueAt must be inverse to each other, or a press on the knob itself would change
  // the value.
  EXPECT_EQ(slider->ValueAt(slider->KnobX()), middle);
  RunLoop();
  // The three user changes were 99 to 100, 100 to 99 and 99 to 0. The second Right and SetValue
  // add none.
  EXPECT_EQ(owner->Count(SignalType(7, kSignalSelect)), 3);
  PushKey(kKeyUp);  // not the slider's: goes on to the owner
  RunLoop();
  EXPECT_EQ(owner->Count(kMsgKeyDown), 1);
}

TEST_F(WidgetsTest, SliderWithoutStyle0x8000LeavesArrowKeysToItsScreen) {
  auto* owner = new RecordingWindow(GuiRect(0, 0, 239, 319));
  // The style lacks kStyleEnabled, so the slider refuses the focus and the key reaches the owner
  // instead.
  auto* slider = new GuiSlider(GuiRect(16, 92, 225, 128), 0, 100, 7, 0x1102, 50);
  owner->Add(slider, false);
  desktop_->Add(owner);
  EXPECT_FALSE(slider->AcceptsFocus());
  PushKey(kKeyRight);
  RunLoop();
  EXPECT_EQ(slider->Value(), 50);
  EXPECT_EQ(owner->Count(kMsgKeyDown), 1);
}

TEST_F(WidgetsTest, DisabledButtonTakesNoFocusAndIgnoresClicks) {
  auto* window = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* button = new GuiTextButton(GuiRect(10, 10, 100, 40), "Go", 2);
  window->Add(button, false);
  desktop_->Add(window);
  button->Enable(false);
  EXPECT_FALSE(button->AcceptsFocus());
  PushTap(20, 20);
  RunLoop();
  EXPECT_EQ(window->Count(SignalType(2, kSignalClicked)), 0);
  button->Enable(true);
  // The same tap as before, so only the enabled state can explain the different result; it also
  // brings the focus.
  PushTap(20, 20);
  RunLoop();
  EXPECT_EQ(window->Count(SignalType(2, kSignalClicked)), 1);
  EXPECT_EQ(desktop_->Focus(), button);
}

TEST_F(WidgetsTest, BitmapButtonWithoutStyle0x8000PassesPenPressesToItsParent) {
  auto* field = new RecordingWindow(GuiRect(0, 0, 239, 319));
  // With kIdClose as its id, a click wrongly taken by the button would show as a signal or as a
  // closed window.
  auto* arrow = new GuiBitmapButton(GuiRect(100, 10, 114, 30), &KitArrowBitmap(GuiArrow::kDown), kIdClose, 16);
  field->Add(arrow, false);
  desktop_->Add(field);
  PushTap(105, 20);
  RunLoop();
  EXPECT_EQ(field->Count(kMsgPointerUp), 1);
  EXPECT_EQ(field->Count(SignalType(kIdClose, kSignalClicked)), 0);
  EXPECT_EQ(desktop_->TopWindow(), field);  // not closed
}

TEST_F(WidgetsTest, BitmapPromptSkipsIndex255AndCanBeReplaced) {
  GuiBitmap icon(4, 4, kColorRed);
  // The 4 x 4 bitmap fills the prompt exactly, so pixel 0 lands at (10, 10) and must let the
  // window's yellow through.
  icon.pixels[0] = kIconTransparent;
  GuiBitmap other(4, 4, kColorGreen);
  auto* screen = new GuiWindow(GuiRect(0, 0, 239, 319), 0, kFrameNone);
  screen->SetColor(GuiWidget::kColorNormalBack, kColorYellow);
  auto* prompt = new GuiBitmapPrompt(GuiRect(10, 10, 13, 13), &icon, 7, kStyleTransparent | kFrameNone);
  screen->Add(prompt, false);
  desktop_->Add(screen);
  EXPECT_EQ(display_.GetPixel(10, 10), kColorYellow);
  EXPECT_EQ(display_.GetPixel(11, 10), kColorRed);
  prompt->SetBitmap(&other);
  prompt->Redraw();
  EXPECT_EQ(display_.GetPixel(11, 10), kColorGreen);
}

TEST_F(WidgetsTest, AnEnabledBitmapPromptTakesTheFocusAndPaintsItsFocusBackground) {
  GuiBitmap icon(4, 4, kColorRed);
  auto* screen = new GuiWindow(GuiRect(0, 0, 239, 319), 0, kFrameNone);
  auto* still = new GuiBitmapPrompt(GuiRect(10, 10, 29, 29), &icon, 6, kFrameNone);
  auto* prompt = new GuiBitmapPrompt(GuiRect(40, 10, 59, 29), &icon, 7, kFrameNone | kStyleEnabled);
  // The picture without kStyleEnabled comes first, so the window has to pass over it to find a
  // child that takes the focus.
  screen->AddToEnd(still, false);
  screen->AddToEnd(prompt, false);
  desktop_->Add(screen);
  EXPECT_FALSE(still->AcceptsFocus());
  EXPECT_EQ(desktop_->Focus(), prompt) << "the window passes its focus to the enabled prompt";
  // The 4 x 4 picture sits in the middle of the 20 x 20 prompt, at x 48..51 and y 18..21, so this
  // corner shows background and (50, 20) shows the picture.
  EXPECT_EQ(display_.GetPixel(41, 11), kColorBlue);
  EXPECT_EQ(display_.GetPixel(50, 20), kColorRed) << "the picture on the focus background";
  desktop_->SetFocus(screen);
  desktop_->SetFocus(nullptr);
  EXPECT_EQ(display_.GetPixel(41, 11), kColorWhite) << "redrawn without the focus";
}

TEST_F(WidgetsTest, DialogClosedByOkTellsItsOwner) {
  auto* owner = new RecordingWindow(GuiRect(0, 0, 239, 319));
  desktop_->Add(owner);
  auto* dialog = new GuiDialog(GuiRect(20, 60, 220, 200), "Name", owner);
  dialog->Add(new GuiTextButton(GuiRect(80, 160, 160, 190), "OK", kIdOk), false);
  desktop_->Add(dialog);
  // The key carries no target; it reaches the OK button because the focus goes to it when the
  // dialog is added.
  PushKey(kKeyEnter);
  RunLoop();
  ASSERT_EQ(owner->Count(kMsgDialogResult), 1);
  for (const GuiMessage& m : owner->received) {
    if (m.type == kMsgDialogResult) {
      EXPECT_EQ(m.parameter, kIdOk);
    }
  }
  EXPECT_EQ(desktop_->TopWindow(), owner);
}

TEST_F(WidgetsTest, DestroyStopsTimersAndPurgesQueuedMessagesOfTheWholeWidget) {
  auto* window = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* child = new RecordingWindow(GuiRect(10, 10, 50, 50));
  window->Add(child, false);
  desktop_->Add(window);
  window->StartTimer(1, 1, 1);
  child->StartTimer(2, 1, 1);
  // Queued for the child, though Destroy is called on its parent: the purge and the timer stop
  // must cover the whole tree.
  queue_.Push(GuiMessage(kMsgKeyDown, 'a', child));
  window->Destroy();
  EXPECT_FALSE(queue_.HasTimer(window, 1));
  EXPECT_FALSE(queue_.HasTimer(child, 2));
  const auto queued = QueuedMessages();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].type, kMsgDestroy);
  EXPECT_EQ(queued[0].source, window);
  // Reading the queue took the message out, so it is put back. The window leaves the desktop only
  // when this message is dispatched, not in Destroy itself.
  queue_.Push(queued[0]);
  RunLoop();
  EXPECT_TRUE(desktop_->Children().empty());
}

}  // namespace
}  // namespace ostrel::gui
