// The drop-down choice field, the '$'-broken prompt and the stretched list.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_part.h"
#include "tests/ui/ui_test_kit.h"
#include "tests/ui/widgets_recorder.h"
#include "ui/widgets/drop_down_field.h"
#include "ui/widgets/multi_line_prompt.h"
#include "ui/widgets/spaced_vertical_list.h"

namespace ostrel {
namespace {

using testing::RecordingWindow;

// Drives widgets in a recording window on the test screen. For the drop-down field, MakeField adds
// one with id 40 and focuses its prompt, Key pushes a key and runs the message loop, and the
// checks then read the field's state, its rectangle and the select signals the window recorded.
// The list can be read only while the field is open. The tests for the multi-line prompt and the
// spaced list use the same fixture, but check counted pixels and row rectangles after a direct
// Draw or LayoutRows call.
const char* const kMetres = "METRES";
const char* const kFeet = "FEET";
const char* const kMiles = "MILES";
// An entry with a null text closes the table; MakeField passes 3, which leaves it out. Each value
// equals its table position, so list index and value agree in table order, but in reverse order
// MILES (2) stands at index 0.
const DropDownChoice kUnits[] = {{&kMetres, 0}, {&kFeet, 1}, {&kMiles, 2}, {nullptr, 0}};

constexpr uint16_t kPromptStyle = gui::kStyleEnabled | gui::kFrameThin | gui::kJustifyLeft;

class ChoiceTest : public testing::ScreenTest {
 protected:
  ChoiceTest() {
    window_ = new RecordingWindow;
    desktop_->Add(window_, true);
  }
  // Focus goes to the inner prompt, the widget that is expected to hold it again once the list
  // closes.
  DropDownField* MakeField(int top, int16_t value = 1) {
    field_ = new DropDownField(gui::GuiRect(20, top, 200, top + 15), kUnits, 3, value, 40, kPromptStyle);
    window_->Add(field_, true);
    desktop_->SetFocus(field_->Prompt());
    return field_;
  }
  // The loop runs before returning, so the key has been handled by the time a test makes its next
  // check.
  void Key(int key) {
    PushKey(key);
    RunLoop();
  }
  // Rows that are not prompts, such as a separator, are left out. Call it only while the field is
  // open, since ChoiceList() is null after closing.
  std::vector<std::string> ListTexts() const {
    std::vector<std::string> texts;
    for (gui::GuiWidget* row : field_->ChoiceList()->Rows()) {
      if (auto* p = dynamic_cast<gui::GuiPrompt*>(row)) texts.push_back(p->Text());
    }
    return texts;
  }
  std::vector<gui::GuiMessage> Chosen() const {
    return window_->OfType(gui::SignalType(40, gui::kSignalSelect));
  }
  RecordingWindow* window_ = nullptr;
  DropDownField* field_ = nullptr;
};

TEST_F(ChoiceTest, ShowsTheTextOfTheInitialValue) {
  MakeField(40, 2);
  EXPECT_STREQ(field_->Prompt()->Text(), "MILES");
  // A text found nowhere in the table is shown as given.
  field_->SetSelection("OTHER");
  EXPECT_STREQ(field_->Prompt()->Text(), "OTHER");
}

TEST_F(ChoiceTest, ListsChoicesInReverseOrderUnlessTableOrderIsAsked) {
  MakeField(40);
  Key(gui::kKeyEnter);
  ASSERT_TRUE(field_->IsOpen());
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"MILES", "FEET", "METRES"}));
  // The list is closed and opened again around the switch, so the new order is checked on a fresh
  // opening.
  Key(gui::kKeyEsc);
  field_->SetTableOrder(true);
  Key(gui::kKeyEnter);
  ASSERT_TRUE(field_->IsOpen());
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"METRES", "FEET", "MILES"}));
}

TEST_F(ChoiceTest, EnterTakesTheChoiceAndTellsTheParent) {
  MakeField(40, 1);
  field_->SetTableOrder(true);
  Key(gui::kKeyEnter);
  ASSERT_TRUE(field_->IsOpen());
  // The test font's block glyphs fill their 10-pixel cell: its rows are 12
  // high, a clear row above and below each.
  ASSERT_EQ(gui::FontRowHeight(font_.Get()), 12);
  // Closed, the field ends at row 55; three rows of 12 and 3 more pixels take it to 94.
  EXPECT_EQ(field_->Rect().bottom, 40 + 15 + 12 * 3 + 3) << "opened below, covering the list";
  EXPECT_EQ(field_->ChoiceList()->CurrentIndex(), 1) << "the current value is selected";
  Key(gui::kKeyDown);
  // The value follows the selection while the list is still open; Enter then closes the list and
  // sends the signal.
  EXPECT_EQ(field_->CurrentValue(), 2);
  Key(gui::kKeyEnter);
  EXPECT_FALSE(field_->IsOpen());
  EXPECT_EQ(field_->Rect(), gui::GuiRect(20, 40, 200, 55));
  EXPECT_STREQ(field_->Prompt()->Text(), "MILES");
  EXPECT_EQ(desktop_->Focus(), field_->Prompt());
  const auto chosen = Chosen();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].parameter, 2);
}

TEST_F(ChoiceTest, SelectionWrapsAroundTheList) {
  MakeField(40, 2);
  field_->SetTableOrder(true);
  Key(gui::kKeyEnter);
  Key(gui::kKeyDown);
  EXPECT_EQ(field_->CurrentValue(), 0);
}

TEST_F(ChoiceTest, EscClosesAndKeepsTheValue) {
  MakeField(40, 1);
  Key(gui::kKeyEnter);
  // Up moves the selection off FEET, so the checks below show that Esc drops a changed selection,
  // not just an untouched one.
  Key(gui::kKeyUp);
  Key(gui::kKeyEsc);
  EXPECT_FALSE(field_->IsOpen());
  EXPECT_STREQ(field_->Prompt()->Text(), "FEET");
  EXPECT_TRUE(Chosen().empty());
  EXPECT_EQ(desktop_->Focus(), field_->Prompt());
}

TEST_F(ChoiceTest, NearTheBottomTheListOpensUpward) {
  // The field covers rows 290 to 305, and 39 more below it would end at 344, past the last screen
  // row, 319. Upward the list takes rows 251 to 289, which is 39 with both ends counted.
  MakeField(290);
  Key(gui::kKeyEnter);
  ASSERT_TRUE(field_->IsOpen());
  const gui::GuiRect list = field_->ChoiceList()->Rect();
  EXPECT_EQ(list.bottom, 289);
  EXPECT_EQ(list.top, 290 - (12 * 3 + 3)) << "three rows of the test font";
  EXPECT_EQ(list.left, 20);
  EXPECT_EQ(list.right, 200);
}

TEST_F(ChoiceTest, SeparatorGoesInFrontOfItsChoice) {
  MakeField(40);
  field_->SetTableOrder(true);
  field_->SetSeparatorIndex(2);
  Key(gui::kKeyEnter);
  const auto rows = field_->ChoiceList()->Rows();
  ASSERT_EQ(rows.size(), 4u);
  // A failed cast shows that this row is no prompt: the order is METRES, FEET, separator, MILES.
  EXPECT_EQ(dynamic_cast<gui::GuiPrompt*>(rows[2]), nullptr);
  Key(gui::kKeyDown);
  Key(gui::kKeyDown);
  EXPECT_EQ(field_->CurrentValue(), 0) << "the separator is never chosen (FEET, MILES, wrap to METRES)";
}

TEST_F(ChoiceTest, FocusLeavingTheOpenFieldClosesIt) {
  MakeField(40);
  auto* other = new gui::GuiPrompt(gui::GuiRect(20, 200, 100, 215), "X", 41, kPromptStyle);
  window_->Add(other, true);
  // Focus is set on the field once more, so Enter reaches it whatever adding the second prompt did
  // to the focus.
  desktop_->SetFocus(field_->Prompt());
  Key(gui::kKeyEnter);
  ASSERT_TRUE(field_->IsOpen());
  desktop_->SetFocus(other);
  RunLoop();
  EXPECT_FALSE(field_->IsOpen());
  EXPECT_EQ(field_->Rect(), gui::GuiRect(20, 40, 200, 55));
  EXPECT_EQ(field_->ChoiceList(), nullptr);
}

TEST_F(ChoiceTest, PenTapOpens) {
  MakeField(40);
  // The message is handed over directly and no loop runs before the check, so the field has to
  // open within this call.
  field_->Message(gui::GuiMessage(gui::kMsgPointerUp, 0, field_));
  EXPECT_TRUE(field_->IsOpen());
}

// ---- MultiLinePrompt ------------------------------------------------------

TEST_F(ChoiceTest, MultiLinePromptAlignsEachLineByItsOwnWidth) {
  // The '$' splits the text into "AB" and "CDEF". With solid glyphs 6 wide and 10 high they give
  // 12 x 10 = 120 and 24 x 10 = 240 pixels.
  auto* prompt = new MultiLinePrompt(gui::GuiRect(10, 10, 200, 60), "AB$CDEF", 3,
                                     uint16_t(gui::kFrameNone | gui::kJustifyRight));
  window_->Add(prompt, true);
  prompt->Draw();
  const gui::GuiRect c = prompt->ClientRect();
  const int right = c.right - 1;
  const int line1 = c.top + 2;
  const int line2 = line1 + 10 + 2;
  EXPECT_EQ(CountIn(gui::GuiRect(right - 12, line1, right - 1, line1 + 9), gui::kColorGray), 120);
  EXPECT_EQ(CountIn(gui::GuiRect(right - 24, line2, right - 1, line2 + 9), gui::kColorGray), 240);
  // Nothing may stand left of "AB": had the first line been placed by the width of the longer
  // second one, it would begin here.
  EXPECT_EQ(CountIn(gui::GuiRect(c.left, line1, right - 13, line1 + 9), gui::kColorGray), 0);
}

TEST_F(ChoiceTest, MultiLinePromptCentresWithoutAlignmentBits) {
  auto* prompt = new MultiLinePrompt(gui::GuiRect(0, 10, 99, 40), "AB", 3, gui::kFrameNone);
  window_->Add(prompt, true);
  prompt->Draw();
  const gui::GuiRect c = prompt->ClientRect();
  const int x = c.left + (c.Width() - 12) / 2;
  EXPECT_EQ(CountIn(gui::GuiRect(x, c.top + 2, x + 11, c.top + 11), gui::kColorGray), 120);
}

// ---- SpacedVerticalList ---------------------------------------------------

TEST_F(ChoiceTest, SpacedListStretchesRowsOnceAndSharesOneRow) {
  auto* list = new SpacedVerticalList(gui::GuiRect(10, 10, 200, 300), 9, gui::kFrameNone, 2);
  for (int i = 0; i < 3; ++i) {
    list->AddToEnd(new gui::GuiPrompt(gui::GuiRect(0, 0, 50, 9), "R", uint16_t(i + 1), kPromptStyle), false);
  }
  window_->Add(list, true);
  list->LayoutRows();
  const auto rows = list->Rows();
  ASSERT_EQ(rows.size(), 3u);
  // A row of 10 pixels becomes (10 + 1) * 2 = 22. Stretching it a second time would give (22 + 1)
  // * 2 = 46.
  for (gui::GuiWidget* row : rows) EXPECT_EQ(row->Rect().Height(), (10 + 1) * 2);
  EXPECT_EQ(rows[0]->Rect().top, list->ClientRect().top);
  // Rectangles include their bottom row, so equal values mean that neighbours share one pixel row.
  EXPECT_EQ(rows[1]->Rect().top, rows[0]->Rect().bottom);
  EXPECT_EQ(rows[2]->Rect().top, rows[1]->Rect().bottom);
}

}  // namespace
}  // namespace ostrel
