// What the foundation's screens put on the display, read back pixel by pixel.
#include <gtest/gtest.h>

#include "tests/ui/ui_test_kit.h"
#include "ui/dialogs/message_box.h"
#include "ui/screen/titled_screen.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

using testing::ScreenTest;

class SnapshotTest : public ScreenTest {
 protected:
  // Stops the modal loop on the first idle turn, after everything is drawn.
  void StopWhenIdle() {
    SetIdle([this]() {
      desktop_->DrawInvalid();
      shot_ = display_.GetPixel(0, 0) != 255;  // the screen was drawn by now
      for (int y = 0; y < gui::kScreenHeight; ++y) {
        for (int x = 0; x < gui::kScreenWidth; ++x) pixels_[y][x] = display_.GetPixel(x, y);
      }
      return false;
    });
  }
  int CountShot(const gui::GuiRect& r, gui::GuiColor c) const {
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y) {
      for (int x = r.left; x <= r.right; ++x) n += pixels_[y][x] == c;
    }
    return n;
  }
  bool shot_ = false;
  gui::GuiColor pixels_[gui::kScreenHeight][gui::kScreenWidth] = {};
};

TEST_F(SnapshotTest, TitledScreenShowsItsCaptionRuleAndBackground) {
  desktop_->Add(new TitledScreen("Setup", false), true);
  // One-pixel black frame, then the caption (focused: blue) with text in white.
  EXPECT_EQ(display_.GetPixel(0, 0), gui::kColorBlack);
  EXPECT_EQ(display_.GetPixel(200, 5), gui::kColorBlue);
  EXPECT_EQ(CountIn(gui::GuiRect(5, 3, 34, 12), gui::kColorWhite), 5 * 6 * 10) << "five block glyphs";
  EXPECT_EQ(CountIn(gui::GuiRect(1, 18, 238, 18), gui::kColorWhite), 238) << "the white rule under the caption";
  EXPECT_EQ(display_.GetPixel(120, 200), gui::kColorDarkGray);
  EXPECT_EQ(display_.GetPixel(120, 318), gui::kColorBlack) << "the frame's bottom row";
  EXPECT_NE(display_.GetPixel(120, 319), gui::kColorBlack) << "row 319 is not the screen's";
}

TEST_F(SnapshotTest, MessageBoxShowsTwoLinesOfADollarText) {
  StopWhenIdle();
  ShowMessageBox("AB$CDEF", "Info", nullptr, kBoxUntilKey);
  ASSERT_TRUE(shot_);
  // The block font's glyphs fill their 10 rows: the lines lie 11 rows apart,
  // so that a clear row parts them.
  const int h = BoxLineHeight();
  ASSERT_EQ(h, 11);
  // Line i lies over rows 70 + (i + 1) h .. 70 + (i + 2) h, centred on columns 32..206.
  // The prompts are h + 1 rows high; the glyphs fill 10 rows in their middle.
  const gui::GuiRect line0(32, 70 + h, 206, 70 + 2 * h - 1);
  const gui::GuiRect line1(32, 70 + 2 * h, 206, 70 + 3 * h - 1);
  EXPECT_EQ(CountShot(line0, gui::kColorBlack), 2 * 60);
  EXPECT_EQ(CountShot(line1, gui::kColorBlack), 4 * 60);
  EXPECT_EQ(CountShot(gui::GuiRect(0, 0, 22, 319), gui::kColorBlack), 0) << "nothing outside the box";
  EXPECT_EQ(pixels_[50][23], gui::kColorBlack) << "the box's outer frame";
  // The OK button over (73, 244, 165, 264) with its two glyphs centred.
  EXPECT_EQ(CountShot(gui::GuiRect(73, 244, 165, 264), gui::kColorBlack) >= 2 * 60, true);
}

TEST_F(SnapshotTest, QuestionShowsItsButtonsInPlace) {
  auto* dialog = new YesNoDialog("Go on?", "Ask", nullptr, 0);
  const int h = BoxLineHeight();  // 10 rows of the block font and a clear row
  const int w = 4 * 6 + 10;
  EXPECT_EQ(dialog->Window()->yesButton->Rect(), gui::GuiRect(108 - w, 252 - h, 108, 260));
  EXPECT_EQ(dialog->Window()->noButton->Rect(), gui::GuiRect(130, 252 - h, 130 + w, 260));
  EXPECT_EQ(dialog->Window()->FirstChild(), dialog->Window()->yesButton) << "yesLast 0: Yes added last";
  EXPECT_EQ(CountIn(gui::GuiRect(32, 70 + h, 206, 70 + 2 * h), gui::kColorBlack), 6 * 60) << "\"Go on?\" on line 0";
  EXPECT_EQ(display_.GetPixel(215, 268), gui::kColorBlack);
  StopWhenIdle();
  EXPECT_EQ(dialog->Run(), gui::MessageNumber(gui::kMsgQuit));
}

}  // namespace
}  // namespace ostrel
