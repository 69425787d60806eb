// The focus after a screen has closed, through the real kit: the list of the
// screen beneath keeps its selected row painted highlighted and its arrow
// keys, and a screen beneath that did not hold the focus is given it, on to
// its list's selected row.
#include "ui/base/screen_focus.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {
namespace {

class ScreenFocusTest : public testing::ScreenTest {
 protected:
  // A screen with a list of four rows and a button under it, the third row
  // selected.
  ScreenFocusTest() {
    desktop_->Add(other_, false);
    desktop_->Add(screen_, false);
    list_ = new gui::GuiVerticalList(gui::GuiRect(10, 40, 229, 200), 1, gui::kFrameThin);
    for (const char* text : {"ONE", "TWO", "THREE", "FOUR"})
      list_->AddToEnd(new gui::GuiTextItem(0, 0, text, 0, gui::kStyleEnabled | gui::kJustifyLeft), false);
    screen_->Add(list_, false);
    button_ = new gui::GuiTextItem(gui::GuiRect(10, 220, 229, 240), "BUTTON", 2, gui::kStyleEnabled);
    screen_->Add(button_, false);
    list_->SetSelected(2);
    desktop_->SetFocus(list_);
    RunLoop();
  }

  TitledScreen* other_ = new TitledScreen("Other", false);
  TitledScreen* screen_ = new TitledScreen("Screen", false);
  gui::GuiVerticalList* list_ = nullptr;
  gui::GuiWidget* button_ = nullptr;
};

TEST_F(ScreenFocusTest, TheListBeneathKeepsItsHighlightedRowAndTheScreenBeneathGetsTheFocus) {
  struct Case {
    const char* name;
    std::function<void()> moved;  // where the focus went when the screen above closed
    std::function<void()> focus;  // what the closing screen then does
  };
  const Case cases[] = {
      {"a screen above closed", [] {}, [] { FocusTopWindow(); }},
      {"a screen above closed, the list named", [] {}, [this] { FocusWithin(list_); }},
      {"the focus on a window behind", [this] { desktop_->SetFocus(other_); }, [] { FocusTopWindow(); }},
      {"the focus on the screen's button", [this] { desktop_->SetFocus(button_); }, [this] { FocusWithin(list_); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* above = new TitledScreen("Above", false);
    desktop_->Add(above, true);
    RunLoop();
    above->Destroy();
    c.moved();
    c.focus();
    RunLoop();
    ASSERT_EQ(desktop_->TopWindow(), screen_);
    EXPECT_EQ(HighlightedRow(list_), 2) << "the selected row";
    PushKey(gui::kKeyDown);
    RunLoop();
    EXPECT_EQ(HighlightedRow(list_), 3) << "Down moves the highlight";
    list_->SetSelected(2);
    RunLoop();
  }
}

}  // namespace
}  // namespace ostrel
