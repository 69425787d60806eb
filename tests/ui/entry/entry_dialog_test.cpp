// The text-entry dialog, its soft-keyboard edit field and the upper-casing
// of typed names.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frame/window/key_translation.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/text/text_codec.h"
#include "platform/win/soft_input_panel.h"
#include "tests/ui/ui_test_kit.h"
#include "tests/ui/widgets_recorder.h"
#include "ui/entry/keyboard_edit_field.h"
#include "ui/base/program_messages.h"
#include "ui/entry/text_entry_dialog.h"
#include "ui/entry/upper_case_latin1.h"

namespace ostrel {
namespace {

using testing::RecordingWindow;

// The screen beneath: reads the dialog's text while the result message is
// being handled.
class AskingScreen : public RecordingWindow {
 public:
  int Message(const gui::GuiMessage& message) override {
    // Reads the text inside the handler, while the dialog still exists. Tests look at the saved
    // copy later, when the dialog may already be closed.
    if (message.type == kMsgTextEntered && dialog) answers.push_back(dialog->Text());
    return RecordingWindow::Message(message);
  }
  // Set by Open and not owned. While it is null, a result message is just recorded.
  TextEntryDialog* dialog = nullptr;
  std::vector<std::string> answers;
};

class EntryDialogTest : public testing::ScreenTest {
 protected:
  EntryDialogTest() {
    // Key translation and the soft keyboard keep their state outside the fixture's objects.
    // Resetting both here and in the destructor stops a raised panel or character mode from
    // leaking from one test into another.
    ResetKeyTranslation();
    win::ResetSoftInputPanel();
    screen_ = new AskingScreen;
    desktop_->Add(screen_, true);
  }
  ~EntryDialogTest() override {
    ResetKeyTranslation();
    win::ResetSoftInputPanel();
  }
  TextEntryDialog* Open(const char* title, int maxLength, const char* text, gui::GuiWidget* owner = nullptr) {
    auto* dialog = new TextEntryDialog(title, maxLength, text, owner);
    // Set before the dialog goes on the desktop, so the screen can already read its text whenever
    // a result arrives.
    screen_->dialog = dialog;
    desktop_->Add(dialog, true);
    // Lets the messages caused by opening run first, so that tests start from a dialog that has
    // settled with the focus in its field.
    RunLoop();
    return dialog;
  }
  void Type(const std::string& text) {
    // The mark tells a typed character from a navigation key with the same code. The cast keeps
    // bytes above 0x7F from turning into negative key codes.
    for (char c : text) PushKey(static_cast<unsigned char>(c), gui::kKeyCharacterMark);
    RunLoop();
  }
  void Key(int key) {
    PushKey(key);
    RunLoop();
  }
  bool IsOpen(TextEntryDialog* dialog) const {
    // Compares addresses only and does not touch the dialog, so it may be asked about one that has
    // already been destroyed.
    for (gui::GuiWidget* w : Windows()) {
      if (w == dialog) return true;
    }
    return false;
  }
  AskingScreen* screen_ = nullptr;
};

TEST_F(EntryDialogTest, MaximumLengthIsClampedTo0Through119) {
  struct Case {
    int given;
    int kept;
  } cases[] = {{200, 119}, {119, 119}, {-5, 0}, {0, 0}, {12, 12}};
  for (const Case& c : cases) {
    TextEntryDialog dialog(nullptr, c.given, nullptr, nullptr);
    EXPECT_EQ(dialog.MaxLength(), c.kept) << c.given;
    // The field has to get the clamped value as well, since it is the field that stops the typing:
    // 200 becomes 119 and -5 becomes 0 in both places.
    EXPECT_EQ(dialog.EditField()->MaxLength(), c.kept) << c.given;
  }
}

TEST_F(EntryDialogTest, TitleShowsItsFirst15Characters) {
  TextEntryDialog dialog("ABCDEFGHIJKLMNOPQRST", 10, nullptr, nullptr);
  const gui::GuiPrompt* title = nullptr;
  // Takes the last prompt among the children. With no owner given there is no note prompt, so the
  // title is not mistaken for it.
  for (gui::GuiWidget* child : dialog.Children()) {
    if (auto* p = dynamic_cast<gui::GuiPrompt*>(child)) title = p;
  }
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title->Text(), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(title->Rect(), gui::GuiRect(6, 28, 233, 54));
}

TEST_F(EntryDialogTest, LayoutWithOwnerHasTheNotePrompt) {
  TextEntryDialog plain(nullptr, 10, nullptr, nullptr);
  EXPECT_EQ(plain.NotePrompt(), nullptr);
  EXPECT_EQ(plain.EditField()->Rect(), gui::GuiRect(9, 57, 230, 81));
  // An owner changes the layout: the field moves up and grows from rows 57..81 to rows 35..75,
  // which makes room for the note at rows 77..97.
  TextEntryDialog withOwner(nullptr, 10, nullptr, screen_);
  ASSERT_NE(withOwner.NotePrompt(), nullptr);
  EXPECT_EQ(withOwner.NotePrompt()->Rect(), gui::GuiRect(9, 77, 230, 97));
  EXPECT_EQ(withOwner.EditField()->Rect(), gui::GuiRect(9, 35, 230, 75));
}

TEST_F(EntryDialogTest, InitialTextLongerThanTheLimitIsNotShown) {
  // A text that is too long is dropped whole, not cut to "ABC". One of exactly the limit's length
  // is kept, and with a limit of 0 the initial text is taken whatever its length.
  EXPECT_STREQ(TextEntryDialog(nullptr, 3, "ABCD", nullptr).Text(), "");
  EXPECT_STREQ(TextEntryDialog(nullptr, 4, "ABCD", nullptr).Text(), "ABCD");
  EXPECT_STREQ(TextEntryDialog(nullptr, 0, "ABCDEFGH", nullptr).Text(), "ABCDEFGH");
}

TEST_F(EntryDialogTest, TypingStopsAtTheLimitAndEnterHandsTheTextToTheScreenBeneath) {
  TextEntryDialog* dialog = Open("Name", 5, nullptr);
  ASSERT_EQ(desktop_->Focus(), dialog->EditField());
  // Eight characters are typed against a limit of five, so the last three are refused and the
  // first five stay as they were.
  Type("ABCDEFGH");
  EXPECT_STREQ(dialog->Text(), "ABCDE");
  EXPECT_EQ(screen_->OfType(gui::SignalType(5, gui::kSignalTextChanged)).size(), 0u)
      << "signal 9 goes to the dialog, not past it";
  Key(gui::kKeyEnter);
  ASSERT_EQ(screen_->answers.size(), 1u);
  EXPECT_EQ(screen_->answers[0], "ABCDE");
  EXPECT_FALSE(IsOpen(dialog));
}

TEST_F(EntryDialogTest, PasteAlsoStopsAtTheLimit) {
  TextEntryDialog* dialog = Open("Name", 6, "AB");
  desktop_->SetClipboardText("0123456789");
  // Gaining the focus selects the text, and a paste would then replace "AB". End drops the
  // selection, so the paste appends and four of the ten digits fit: 2 + 4 = 6.
  Key(gui::kKeyEnd);
  dialog->EditField()->Message(gui::GuiMessage(gui::kMsgPaste, 0, dialog->EditField()));
  EXPECT_STREQ(dialog->Text(), "AB0123");
}

TEST_F(EntryDialogTest, OkButtonSignalConfirmsLikeEnter) {
  TextEntryDialog* dialog = Open(nullptr, 10, "XY");
  dialog->Message(gui::GuiMessage(gui::SignalType(gui::kIdOk, gui::kSignalClicked), gui::kIdOk, dialog));
  // Checked before RunLoop: the screen beneath gets the result during the Message call itself. The
  // closing is checked only after the loop has run.
  ASSERT_EQ(screen_->answers.size(), 1u);
  EXPECT_EQ(screen_->answers[0], "XY");
  RunLoop();
  EXPECT_FALSE(IsOpen(dialog));
}

TEST_F(EntryDialogTest, EscOnAnUneditedFieldClosesWithoutReport) {
  TextEntryDialog* dialog = Open("Name", 10, "OLD");
  Key(gui::kKeyEsc);
  EXPECT_FALSE(IsOpen(dialog));
  EXPECT_TRUE(screen_->answers.empty());
  EXPECT_TRUE(screen_->OfType(kMsgTextEntered).empty());
}

TEST_F(EntryDialogTest, EscAfterTypingRestoresFirstAndClosesSecond) {
  TextEntryDialog* dialog = Open("Name", 10, "OLD");
  // Needed so that "X" is added behind "OLD" and does not replace the selected text.
  Key(gui::kKeyEnd);
  Type("X");
  ASSERT_STREQ(dialog->Text(), "OLDX");
  Key(gui::kKeyEsc);
  // The first ESC only undoes the typing. The text is then unedited again, so the second ESC
  // behaves as on an untouched field and closes without a report.
  ASSERT_TRUE(IsOpen(dialog));
  EXPECT_STREQ(dialog->Text(), "OLD");
  EXPECT_EQ(dialog->EditField()->SelectionEnd(), 3) << "the restored text is selected";
  Key(gui::kKeyEsc);
  EXPECT_FALSE(IsOpen(dialog));
  EXPECT_TRUE(screen_->answers.empty());
}

TEST_F(EntryDialogTest, PanelIsUpWhileTheFieldHasTheFocus) {
  TextEntryDialog* dialog = Open("Name", 10, nullptr);
  EXPECT_TRUE(win::IsSoftInputPanelShown());
  EXPECT_EQ(GetKeypadCharMode(), 1u);
  win::SipInfo info{};
  win::SipGetInfo(info);
  // The panel keeps a gap of two pixels from the edge of the visible desktop, at the bottom here
  // as at the left.
  EXPECT_EQ(info.panel.bottom, info.visibleDesktop.bottom - 2) << "field in the upper half: panel at the bottom";
  EXPECT_EQ(info.panel.left, 2);
  Key(gui::kKeyEnter);
  // Closing the dialog takes the focus from the field, and both the panel and the keypad's
  // character mode must go with it.
  EXPECT_FALSE(IsOpen(dialog));
  EXPECT_FALSE(win::IsSoftInputPanelShown());
  EXPECT_EQ(GetKeypadCharMode(), 0u);
}

// Tests the edit field by itself in a recording window, without the dialog's own handling of
// ENTER, ESC and the text limit in between.
class KeyboardFieldTest : public testing::ScreenTest {
 protected:
  KeyboardFieldTest() {
    ResetKeyTranslation();
    win::ResetSoftInputPanel();
    window_ = new RecordingWindow;
    desktop_->Add(window_, true);
  }
  ~KeyboardFieldTest() override {
    ResetKeyTranslation();
    win::ResetSoftInputPanel();
  }
  // The default top of 57 gives the same rectangle as the field of a dialog without an owner, in
  // the upper half of the display. A larger top tests the lower half.
  KeyboardEditField* Make(const char* text, int top = 57) {
    auto* field = new KeyboardEditField(gui::GuiRect(9, top, 230, top + 24), text, 5, 20, 0x8108);
    window_->Add(field, true);
    return field;
  }
  void Key(KeyboardEditField* field, int key, uintptr_t word = 0) {
    gui::GuiMessage m(gui::kMsgKeyDown, int16_t(key), field);
    m.word = word;
    // Goes straight to the field, past the queue and the focus, so the text has changed when this
    // returns. Signals that the field posts still need a RunLoop.
    field->Message(m);
  }
  RecordingWindow* window_ = nullptr;
};

TEST_F(KeyboardFieldTest, LowFieldGetsThePanelAtTheTop) {
  // With the field at rows 200..224 a panel at the bottom would cover it, so it is expected at the
  // top.
  KeyboardEditField* field = Make("", 200);
  desktop_->SetFocus(field);
  win::SipInfo info{};
  win::SipGetInfo(info);
  EXPECT_EQ(info.panel.top, 2);
  EXPECT_TRUE(win::IsSoftInputPanelShown());
}

TEST_F(KeyboardFieldTest, TypingPostsTextChangedAndOverwriteReplaces) {
  KeyboardEditField* field = Make("ABC");
  desktop_->SetFocus(field);
  Key(field, gui::kKeyHome);  // ends the selection of the focus gain
  Key(field, gui::kKeyRight);
  field->SetOverwrite(true);
  // Right has put the caret behind "A", so overwriting replaces the "B" and the length stays 3.
  Key(field, 'X', gui::kKeyCharacterMark);
  EXPECT_STREQ(field->Text(), "AXC");
  RunLoop();
  // Exactly one signal: Home and Right moved the caret without changing the text and must not
  // report.
  EXPECT_EQ(window_->OfType(gui::SignalType(5, gui::kSignalTextChanged)).size(), 1u);
}

TEST_F(KeyboardFieldTest, MoveCursorToStopsAtTheTextEnd) {
  KeyboardEditField* field = Make("ABC");
  field->MoveCursorTo(2);
  EXPECT_EQ(field->Caret(), 2);
  field->MoveCursorTo(100);
  EXPECT_EQ(field->Caret(), 3);
  field->MoveCursorTo(-4);
  EXPECT_EQ(field->Caret(), 0);
}

TEST_F(KeyboardFieldTest, CaretToEndOnALaterFocusGain) {
  KeyboardEditField* field = Make("ABC");
  field->SetCaretToEndOnFocus(true);
  desktop_->SetFocus(field);
  EXPECT_EQ(field->SelectionEnd(), 3) << "the first focus gain selects the text";
  desktop_->SetFocus(window_);
  EXPECT_FALSE(win::IsSoftInputPanelShown());
  // The option takes effect from the second gain on: the caret goes to the end and caret mode is
  // set, where the first gain selected the whole text.
  desktop_->SetFocus(field);
  EXPECT_EQ(field->Caret(), 3);
  EXPECT_TRUE(field->EditFlags() & gui::GuiStringEdit::kCaretMode);
}

TEST_F(KeyboardFieldTest, DeletingTheFocusedFieldLowersThePanel) {
  KeyboardEditField* field = Make("ABC");
  desktop_->SetFocus(field);
  ASSERT_TRUE(win::IsSoftInputPanelShown());
  // Taken out of the window first, so that the window does not keep a pointer to a field deleted
  // on the next line.
  window_->Remove(field, false);
  delete field;
  EXPECT_FALSE(win::IsSoftInputPanelShown());
  EXPECT_EQ(GetKeypadCharMode(), 0u);
}

TEST(UpperCaseLatin1Test, Table) {
  struct Case {
    uint8_t in;
    uint8_t out;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFE, 0xDE},
               {0xF0, 0xD0}, {0xF7, 0xF7}, {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x9E} /* as the name index folds it */, {0xDF, 0xDF},
               {0xB5, 0xB5}, {0x7B, 0x7B}};
  for (const Case& c : cases) {
    char text[2] = {char(c.in), 0};
    UpperCaseLatin1(text);
    // Compared as unsigned bytes, since char may be signed. Lower-case letters from 0xE0 up drop
    // by 0x20, as 0xE9 to 0xC9, while 0xF7 has no capital and stays. 0xFF becomes 0x9F, and 0x9A
    // drops by 0x10 to 0x8A.
    EXPECT_EQ(uint8_t(text[0]), c.out) << int(c.in);
  }
  // A null text must simply be accepted; the test passes if the call returns.
  UpperCaseLatin1(nullptr);
}

// A map's name is single-byte under the Japanese screens too: e acute and
// the g behind it, a two-byte pair by the Shift-JIS rules, are two letters.
TEST(UpperCaseLatin1Test, UpperCasesEveryByteOfAMapName) {
  gui::SetDoubleByteTextProvider([]() { return true; });
  char text[] = "\xE9glise";
  {
    // Overrides the provider for this block alone. Without it 0xE9 would count as a lead byte and
    // take the "g" with it, leaving both unchanged.
    const gui::SingleByteTextScope singleByte;
    UpperCaseLatin1(text);
  }
  gui::SetDoubleByteTextProvider(nullptr);
  EXPECT_EQ(std::string(text), std::string("\xC9GLISE"));
}

TEST(UpperCaseLatin1Test, LeavesTwoByteCharactersWhole) {
  gui::SetDoubleByteTextProvider([]() { return true; });
  // 0x82 0x61 is one two-byte character whose trail byte looks like 'a'.
  char text[] = "a\x82\x61" "b";
  // The pair has to be skipped as a unit: folding its second byte from 0x61 to 0x41 would make
  // another character of it. The letters on either side are still folded.
  UpperCaseLatin1(text);
  // The provider is shared by all text code, so it is taken out before the check and later tests
  // see single-byte text again.
  gui::SetDoubleByteTextProvider(nullptr);
  EXPECT_EQ(std::string(text), std::string("A\x82\x61" "B"));
}

}  // namespace
}  // namespace ostrel
