// What the kit's widgets put on the display, read back pixel by pixel.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/gui/controls/gui_check_box.h"
#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/controls/gui_title_bar.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "tests/platform/gui_test_kit.h"

namespace ostrel::gui {
namespace {

using testing::KitTest;

// Builds small widget trees on the desktop, lets the kit paint them and compares pixels of the
// test display with expected colours. Adding a window, moving the focus and Redraw are expected to
// paint at once, so those results are read without running the loop; only the area uncovered by a
// destroyed window waits for RunLoop. Text shows as solid blocks of 6 x 10 pixels per character,
// so n characters give 60n pixels of the text colour, and counting them proves both place and
// colour.
class SnapshotTest : public KitTest {
 protected:
  // Both corners belong to the rectangle, as everywhere in GuiRect: 0..60 is 61 pixels wide.
  int CountIn(const GuiRect& r, GuiColor c) const {
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y) {
      for (int x = r.left; x <= r.right; ++x) n += display_.GetPixel(x, y) == c;
    }
    return n;
  }
  // Subtracts the inside count from that of the full screen, so the rectangle must lie wholly on
  // the screen.
  int CountOutside(const GuiRect& r, GuiColor c) const {
    return CountIn(GuiRect(0, 0, kScreenWidth - 1, kScreenHeight - 1), c) - CountIn(r, c);
  }
  GuiWindow* Screen(GuiColor background) {
    auto* screen = new GuiWindow(GuiRect(0, 0, 239, 319), 0, kFrameNone);
    screen->SetColor(GuiWidget::kColorNormalBack, background);
    return screen;
  }
};

struct PromptCase {
  uint16_t justify;
  GuiRect text;  // where the two 6 x 10 blocks of "Hi" must land
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const PromptCase& c, std::ostream* os) { *os << "justify " << c.justify; }

class PromptSnapshotTest : public SnapshotTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptSnapshotTest, TextPixelsLieInTheTextColourInsideThePrompt) {
  const GuiRect rect(20, 20, 119, 39);
  auto* screen = Screen(kColorCream);
  auto* prompt = new GuiPrompt(rect, "Hi", 0, uint16_t(kFrameNone | GetParam().justify));
  prompt->SetColor(GuiWidget::kColorNormalText, kColorBlue);
  screen->Add(prompt, false);
  desktop_->Add(screen);
  // Two characters of 60 pixels fill the expected rectangle completely, and the next check finds
  // no text pixel elsewhere, so the text is neither shifted nor clipped.
  EXPECT_EQ(CountIn(GetParam().text, kColorBlue), 120);
  EXPECT_EQ(CountOutside(GetParam().text, kColorBlue), 0);
  EXPECT_EQ(CountIn(rect, kColorWhite), rect.Width() * rect.Height() - 120);  // the prompt's own background
  EXPECT_EQ(display_.GetPixel(10, 10), kColorCream);
}

// The prompt spans x 20..119 and the text is 12 wide. Left and right keep 2 pixels from the edge
// (22 and 117); centred text starts at 20 + (100 - 12) / 2 = 64. Vertically, (20 - 10) / 2 = 5
// puts it in rows 25..34.
INSTANTIATE_TEST_SUITE_P(Justification, PromptSnapshotTest,
                         ::testing::Values(PromptCase{kJustifyLeft, GuiRect(22, 25, 33, 34)},
                                           PromptCase{kJustifyRight, GuiRect(106, 25, 117, 34)},
                                           PromptCase{kJustifyCenter, GuiRect(64, 25, 75, 34)}));

TEST_F(SnapshotTest, FocusedPromptIsPaintedInTheFocusColours) {
  auto* screen = Screen(kColorCream);
  auto* prompt = new GuiPrompt(GuiRect(20, 20, 119, 39), "Hi", 0, kStyleEnabled | kFrameNone | kJustifyLeft);
  screen->Add(prompt, false);
  desktop_->Add(screen);
  ASSERT_EQ(desktop_->Focus(), prompt);
  EXPECT_EQ(CountIn(GuiRect(22, 25, 33, 34), kColorWhite), 120);  // text slot 3
  EXPECT_EQ(display_.GetPixel(50, 30), kColorBlue);                // background slot 1
  // The prompt loses the focus to its own window and must return to its normal colours without an
  // explicit Redraw.
  desktop_->SetFocus(screen);
  EXPECT_EQ(CountIn(GuiRect(22, 25, 33, 34), kColorBlack), 120);
  EXPECT_EQ(display_.GetPixel(50, 30), kColorWhite);
}

TEST_F(SnapshotTest, TransparentPromptShowsItsParentsBackground) {
  auto* screen = Screen(kColorYellow);
  screen->Add(new GuiPrompt(GuiRect(20, 20, 119, 39), "Hi", 0, kStyleTransparent | kFrameNone), false);
  desktop_->Add(screen);
  // All 2000 pixels of the prompt except the 120 of its text keep the window's yellow, so the
  // prompt fills nothing itself.
  EXPECT_EQ(CountIn(GuiRect(20, 20, 119, 39), kColorYellow), 100 * 20 - 120);
}

TEST_F(SnapshotTest, AWindowBeneathNeverPaintsOverTheWindowAbove) {
  auto* lower = Screen(kColorCream);
  auto* prompt = new GuiPrompt(GuiRect(20, 20, 119, 39), "Hi", 0, kFrameNone);
  lower->Add(prompt, false);
  desktop_->Add(lower);
  auto* upper = new GuiWindow(GuiRect(0, 0, 60, 60), 0, kFrameNone);
  upper->SetColor(GuiWidget::kColorNormalBack, kColorCyan);
  desktop_->Add(upper);
  // The prompt reaches from x 20 to 119 and the upper window covers it up to 60, so this redraw
  // has to be clipped to the part on the right.
  prompt->SetText("Hello");
  prompt->Redraw();
  EXPECT_EQ(CountIn(GuiRect(0, 0, 60, 60), kColorCyan), 61 * 61);
  EXPECT_EQ(display_.GetPixel(80, 30), kColorWhite);  // the uncovered part was drawn

  upper->Destroy();  // the area beneath is repainted when the queue runs dry
  RunLoop();
  EXPECT_EQ(CountIn(GuiRect(0, 0, 60, 60), kColorCyan), 0);
  EXPECT_EQ(display_.GetPixel(5, 5), kColorCream);
  // The five characters span x 22..51, wholly under the former window, so the new text can only
  // have appeared through this repaint.
  EXPECT_EQ(CountIn(GuiRect(22, 25, 51, 34), kColorBlack), 5 * 60);
}

TEST_F(SnapshotTest, TitleBarShowsWhetherItsWindowHasTheFocus) {
  auto* back = new GuiDecoratedWindow(GuiRect(0, 0, 239, 159), 0, kFrameNone);
  back->Add(new GuiTitleBar("Back", kFrameNone), false);
  desktop_->Add(back);
  const GuiRect bar = back->TitleBar()->Rect();
  EXPECT_EQ(bar.Height(), 18);
  EXPECT_EQ(back->ClientRect().top, bar.bottom + 1);
  EXPECT_EQ(display_.GetPixel(bar.right - 2, bar.top + 1), kColorBlue);
  // Four characters of 6 pixels start 4 pixels into the bar, so they cover columns 4..27 and 4 x
  // 60 = 240 pixels.
  EXPECT_EQ(CountIn(GuiRect(bar.left + 4, bar.top + 2, bar.left + 27, bar.top + 11), kColorWhite), 240);

  auto* front = new GuiWindow(GuiRect(0, 160, 239, 319));
  // The new window starts at y 160, just below the other, so the bar changes because the focus
  // moved and not because it was covered.
  desktop_->Add(front);
  EXPECT_EQ(display_.GetPixel(bar.right - 2, bar.top + 1), kColorDarkGray);
  EXPECT_EQ(CountIn(GuiRect(bar.left + 4, bar.top + 2, bar.left + 27, bar.top + 11), kColorBlack), 240);
}

TEST_F(SnapshotTest, CentredTitleAndFocusedListRow) {
  auto* screen = new GuiDecoratedWindow(GuiRect(0, 0, 239, 319), 0, kFrameNone);
  screen->Add(new GuiTitleBar("Menu", kJustifyCenter | kFrameNone), false);
  auto* list = new GuiVerticalList(GuiRect(10, 40, 229, 100), 1);
  list->AddToEnd(new GuiTextItem(0, 0, "one", 11), false);
  list->AddToEnd(new GuiTextItem(0, 0, "two", 12), false);
  screen->Add(list, false);
  desktop_->Add(screen);
  // "Menu" is 24 pixels wide, centred in 4..239.
  const int left = 4 + (236 - 24) / 2;
  // With left = 4 + 212 / 2 = 110, the title fills columns 110..133.
  EXPECT_EQ(CountIn(GuiRect(left, 2, left + 23, 11), kColorWhite), 240);
  const GuiRect first = list->Rows()[0]->Rect();
  // The focus has gone down from the window through the list to its first row; the second row
  // keeps the normal background.
  EXPECT_EQ(display_.GetPixel(first.right - 1, first.top + 1), kColorBlue);
  const GuiRect second = list->Rows()[1]->Rect();
  EXPECT_EQ(display_.GetPixel(second.right - 1, second.top + 1), kColorWhite);
}

TEST_F(SnapshotTest, CheckBoxShowsItsMarkOnlyWhenChecked) {
  auto* screen = Screen(kColorWhite);
  auto* box = new GuiCheckBox(GuiRect(20, 20, 139, 39), "Map", 10, kStyleEnabled | kFrameNone, false);
  screen->Add(box, false);
  desktop_->Add(screen);
  // The focus is taken off the box before both counts, so they compare the same normal colours and
  // differ only by the mark.
  desktop_->SetFocus(screen);
  const GuiRect mark(23, 24, 32, 34);
  const int before = CountIn(mark, kColorBlack);
  desktop_->SetFocus(box);
  // Handed straight to the box, so the toggle has happened when the call returns and no loop is
  // needed.
  box->Message(GuiMessage(kMsgKeyDown, kKeyEnter, box));
  EXPECT_TRUE(box->IsChecked());
  desktop_->SetFocus(screen);
  EXPECT_GT(CountIn(mark, kColorBlack), before + 10);
}

}  // namespace
}  // namespace ostrel::gui
