// Typed characters (kKeyCharacterMark) are only ever typed: never taken for
// an editing, navigation, ENTER or device key of the same number.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/controls/gui_check_box.h"
#include "platform/gui/controls/gui_string_edit.h"
#include "platform/gui/controls/gui_text_button.h"
#include "tests/platform/gui_test_kit.h"

namespace ostrel::gui {
namespace {

using testing::KitTest;
using testing::RecordingWindow;

// Checks that kKeyCharacterMark in a key message's word keeps typed text apart from keys, since
// both share one range of numbers. The first test asks IsTypedCharacter directly; the others queue
// marked and unmarked presses, run the loop and look at what the focused control did. Each of
// those tests also sends an unmarked key that must work, so the marked ones can't pass merely
// because no key arrives.
TEST(TypedCharacterTest, OnlyMarkedKeyMessagesAreTypedCharacters) {
  GuiMessage down(kMsgKeyDown, kKeyDelete);
  EXPECT_FALSE(IsTypedCharacter(down));
  down.word = kKeyCharacterMark | kModifierShift;
  EXPECT_TRUE(IsTypedCharacter(down));
  GuiMessage up(kMsgKeyUp, 'a');
  up.word = kKeyCharacterMark;
  EXPECT_TRUE(IsTypedCharacter(up));
  GuiMessage periodic(kMsgPeriodic, 0);
  periodic.word = kKeyCharacterMark;
  EXPECT_FALSE(IsTypedCharacter(periodic)) << "only key messages carry the mark";
}

class TypedCharacterKitTest : public KitTest {
 protected:
  void Key(int key, bool typed) { PushKey(key, nullptr, typed ? kKeyCharacterMark : 0); }
};

// U+012C..U+0132 have the numbers of Delete..Backspace: typed, they never edit.
TEST_F(TypedCharacterKitTest, EditingKeyNumbersTypedAsCharactersNeverEdit) {
  auto* screen = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* field = new GuiStringEdit(GuiRect(10, 10, 200, 25), "abc", 5, 0x8108, 0);
  screen->Add(field, false);
  desktop_->Add(screen);
  ASSERT_EQ(desktop_->Focus(), field);
  // Puts the caret behind the text and ends the selection made on taking the focus. With "abc"
  // still selected, the later Backspace would remove all of it.
  Key(kKeyEnd, false);
  for (int key = kKeyDelete; key <= kKeyBackspace; ++key) Key(key, true);
  RunLoop();
  EXPECT_STREQ(field->Text(), "abc");
  Key(kKeyBackspace, false);
  Key('d', true);
  RunLoop();
  EXPECT_STREQ(field->Text(), "abd") << "unmarked Backspace edits; a marked letter types";
}

TEST_F(TypedCharacterKitTest, ControlCharactersNeverActAsKeys) {
  auto* screen = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* box = new GuiCheckBox(GuiRect(10, 10, 100, 25), "x", 3, kStyleEnabled);
  auto* button = new GuiTextButton(GuiRect(10, 40, 100, 60), "OK", 4);
  button->SetSignalMask(SignalBit(kSignalClicked));
  screen->Add(button, false);
  screen->Add(box, false);
  desktop_->Add(screen);
  // The box was added after the button and comes first in the focus order, so an unmarked Down
  // leads from it to the button.
  ASSERT_EQ(desktop_->Focus(), box);
  Key(kKeyEnter, true);
  Key(kKeyDown, true);
  RunLoop();
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(desktop_->Focus(), box) << "a typed 11 is no Down key";
  Key(kKeyDown, false);
  // Now the button has the focus: a marked ENTER must not click it, while the unmarked one below
  // gives the single click counted at the end.
  Key(kKeyEnter, true);
  RunLoop();
  EXPECT_EQ(desktop_->Focus(), button);
  EXPECT_EQ(screen->Count(SignalType(4, kSignalClicked)), 0);
  Key(kKeyEnter, false);
  RunLoop();
  EXPECT_EQ(screen->Count(SignalType(4, kSignalClicked)), 1);
}

}  // namespace
}  // namespace ostrel::gui
