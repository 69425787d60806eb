// The program's single-byte entry field: its key handling and sizing.
#include <gtest/gtest.h>

#include "tests/ui/ui_test_kit.h"
#include "tests/ui/widgets_recorder.h"
#include "ui/entry/field_string_edit.h"

namespace ostrel {
namespace {

using testing::RecordingWindow;

constexpr uint16_t kEditable = gui::kStyleEnabled | gui::kStyleEditable | gui::kFrameSunk;

class FieldStringEditTest : public testing::ScreenTest {
 protected:
  // Focus comes last, once the field holds its text, because the mark key later brings back what
  // the field showed when it gained focus.
  FieldStringEdit* Make(const char* text) {
    window_ = new RecordingWindow;
    desktop_->Add(window_, true);
    field_ = new FieldStringEdit(gui::GuiRect(10, 40, 200, 60), text, 4, kEditable, 20);
    window_->Add(field_, true);
    desktop_->SetFocus(field_);
    return field_;
  }
  // Hands the message straight to the field without the queue, so the field has handled the key
  // when this returns.
  void Key(int key, uintptr_t word = 0) {
    gui::GuiMessage m(gui::kMsgKeyDown, int16_t(key), field_);
    m.word = word;
    field_->Message(m);
  }
  // The loop runs first so that messages still queued reach the window before its record is read.
  // The record is not cleared here.
  std::vector<int> KeysAtParent() {
    RunLoop();
    std::vector<int> keys;
    for (const gui::GuiMessage& m : window_->OfType(gui::kMsgKeyDown)) keys.push_back(m.parameter);
    return keys;
  }
  RecordingWindow* window_ = nullptr;
  FieldStringEdit* field_ = nullptr;
};

TEST_F(FieldStringEditTest, DeviceKeysAreSwallowedOthersGoToTheParent) {
  Make("ABC");
  for (int key : {gui::kKeyZoomIn, gui::kKeyZoomOut, gui::kKeyPage, gui::kKeyMenu, gui::kKeyLog}) Key(key);
  Key('x', gui::kKeyCharacterMark);
  Key(gui::kKeyBackspace);
  Key(gui::kKeyUp);
  EXPECT_EQ(KeysAtParent(), (std::vector<int>{'x', gui::kKeyBackspace, gui::kKeyUp}));
  EXPECT_STREQ(field_->Text(), "ABC") << "the field itself never types or deletes";
}

TEST_F(FieldStringEditTest, MarkKeyShowsTheTextFromFocusGainSelectedAndGoesOnOnce) {
  Make("ABC");
  RunLoop();
  // Changed after the focus gain, so the shown text and the remembered one differ. The mark key
  // must bring back "ABC" and select its three characters, 0 to 3.
  field_->SetText("XYZW");
  Key(gui::kKeyMark);
  EXPECT_STREQ(field_->Text(), "ABC");
  EXPECT_EQ(field_->SelectionStart(), 0);
  EXPECT_EQ(field_->SelectionEnd(), 3);
  EXPECT_EQ(KeysAtParent(), std::vector<int>{gui::kKeyMark});
}

TEST_F(FieldStringEditTest, ShiftArrowsExtendTheSelection) {
  Make("ABCD");
  field_->SetText("ABCD");
  // The selection end is exclusive: two shifted steps from 0 give 0 to 2. These arrows are used up
  // by the field, unlike the plain up key above.
  Key(gui::kKeyRight, gui::kShiftStateDown);
  Key(gui::kKeyRight, gui::kShiftStateDown);
  EXPECT_EQ(field_->SelectionStart(), 0);
  EXPECT_EQ(field_->SelectionEnd(), 2);
  EXPECT_TRUE(KeysAtParent().empty());
}

TEST_F(FieldStringEditTest, SizedFromTextByFrameStyle) {
  // The block font is 6 x 10.
  struct Case {
    uint16_t frame;
    int bottom;
  } cases[] = {{gui::kFrameSunk, 34}, {gui::kFrameRaised, 34}, {gui::kFrameThin, 32}, {gui::kFrameNone, 30}};
  for (const Case& c : cases) {
    // Width is 4 characters x 6 + 10 = 34. Height is the font's 10 plus 4 for a sunk or raised
    // frame, 2 for a thin one and 0 for none.
    FieldStringEdit field(5, 20, "ABCD", 1, uint16_t(gui::kStyleEditable | c.frame), 0, nullptr);
    EXPECT_EQ(field.Rect(), gui::GuiRect(5, 20, 5 + 24 + 10, c.bottom)) << c.frame;
  }
}

TEST_F(FieldStringEditTest, FitToTextCentresAndStaysInside) {
  FieldStringEdit field(gui::GuiRect(0, 20, 10, 30), "ABCD", 1, kEditable, 0);
  // The 34 pixel width leaves (240 - 34) / 2 = 103 on the left, and the bottom becomes 20 + 10 + 4
  // = 34.
  field.FitToText(240);
  EXPECT_EQ(field.Rect(), gui::GuiRect(103, 20, 137, 34));
  // 52 characters would need 52 x 6 + 10 = 322 pixels, more than the 240 given, so the field stops
  // 2 pixels from either side.
  field.SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ");
  field.FitToText(240);
  EXPECT_EQ(field.Rect().left, 2);
  EXPECT_EQ(field.Rect().right, 238);
}

}  // namespace
}  // namespace ostrel
