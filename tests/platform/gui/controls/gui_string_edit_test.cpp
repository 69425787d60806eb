// GuiStringEdit: focus and ESC, typing and the length limit, clipboard,
// edit-finished signal, caret scrolling, double-byte editing.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/controls/gui_string_edit.h"
#include "tests/platform/gui_test_kit.h"

namespace ostrel::gui {
namespace {

using testing::KitTest;
using testing::RecordingWindow;
using testing::SetJapanese;

constexpr GuiRect kField(10, 10, 100, 25);  // client 13..97: 85 pixels
constexpr uint16_t kEditable = 0x8108;
constexpr gui::MessageType kEditDone = SignalType(5, kSignalEditDone);  // 218

class StringEditTest : public KitTest {
 protected:
  GuiStringEdit* MakeField(const char* text, uint16_t maxLength = 0, uint16_t style = kEditable) {
    screen = new RecordingWindow(GuiRect(0, 0, 239, 319));
    auto* field = new GuiStringEdit(kField, text, 5, style, maxLength);
    screen->Add(field, false);
    desktop_->Add(screen);
    return field;
  }
  void Type(GuiStringEdit* field, const std::string& keys) {
    for (unsigned char c : keys) field->Message(GuiMessage(kMsgKeyDown, int16_t(c), field));
  }
  void Key(GuiStringEdit* field, int key, uintptr_t shift = 0) {
    GuiMessage m(kMsgKeyDown, int16_t(key), field);
    m.word = shift;
    field->Message(m);
  }
  RecordingWindow* screen = nullptr;
};

TEST_F(StringEditTest, FocusSelectsTheTextTypingReplacesItAndEscRestoresIt) {
  auto* field = MakeField("hello");
  EXPECT_EQ(desktop_->Focus(), field);
  EXPECT_EQ(field->EditFlags(), GuiStringEdit::kSelectionMode | GuiStringEdit::kWholeSelected);
  EXPECT_EQ(field->SelectionStart(), 0);
  EXPECT_EQ(field->SelectionEnd(), 5);
  ASSERT_NE(field->SavedText(), nullptr);

  Type(field, "x");
  EXPECT_STREQ(field->Text(), "x");
  EXPECT_EQ(field->EditFlags(), GuiStringEdit::kCaretMode);
  Type(field, "yz");
  EXPECT_STREQ(field->Text(), "xyz");
  Key(field, kKeyEsc);
  EXPECT_STREQ(field->Text(), "hello");
  EXPECT_EQ(field->SelectionEnd(), 5);
  EXPECT_TRUE(field->EditFlags() & GuiStringEdit::kSelectionMode);
}

TEST_F(StringEditTest, EmptyFieldStartsInCaretModeAndTypingStopsAtTheMaximumLength) {
  auto* field = MakeField("", 5);
  EXPECT_EQ(field->EditFlags(), GuiStringEdit::kCaretMode);
  Type(field, "abcdefg");
  EXPECT_STREQ(field->Text(), "abcde");
  EXPECT_EQ(field->HandleKey('h'), 0);
  EXPECT_EQ(field->Caret(), 5);

  auto* unlimited = new GuiStringEdit(GuiRect(10, 40, 100, 55), "", 6, kEditable, 0);
  screen->Add(unlimited, false);
  desktop_->SetFocus(unlimited);
  Type(unlimited, std::string(60, 'q'));
  EXPECT_EQ(unlimited->TextLength(), 60);
}

TEST_F(StringEditTest, NonTypingKeysAreNotInserted) {
  auto* field = MakeField("");
  for (int key : {kKeyUp, kKeyEnter - 1, kKeyEsc, 0x7F, kKeyInsert}) EXPECT_EQ(field->HandleKey(key), 0) << key;
  EXPECT_EQ(field->TextLength(), 0);
  EXPECT_EQ(field->HandleKey(0xE9), 1);  // a Latin-1 letter types itself
  EXPECT_STREQ(field->Text(), "\xE9");
}

TEST_F(StringEditTest, CutCopyAndPasteGoThroughTheDesktopClipboard) {
  auto* field = MakeField("hello");
  field->SelectRange(1, 3);
  field->Message(GuiMessage(kMsgCopy, 0, field));
  EXPECT_EQ(desktop_->ClipboardText(), "el");
  EXPECT_STREQ(field->Text(), "hello");
  field->Message(GuiMessage(kMsgCut, 0, field));
  EXPECT_STREQ(field->Text(), "hlo");
  EXPECT_EQ(field->Caret(), 1);
  field->Message(GuiMessage(kMsgPaste, 0, field));
  EXPECT_STREQ(field->Text(), "hello");
  EXPECT_EQ(field->Caret(), 1);  // a paste into a text leaves the caret where it was
  EXPECT_EQ(field->EditFlags(), GuiStringEdit::kCaretMode);

  field->SelectRange(0, 5);
  field->Message(GuiMessage(kMsgCut, 0, field));
  EXPECT_STREQ(field->Text(), "");
  desktop_->SetClipboardText("abc");
  field->Message(GuiMessage(kMsgPaste, 0, field));  // into an empty field: the caret goes behind it
  EXPECT_STREQ(field->Text(), "abc");
  EXPECT_EQ(field->Caret(), 3);
}

TEST_F(StringEditTest, PasteStopsAtTheMaximumLengthOnAWholeCharacter) {
  auto* field = MakeField("hello", 6);
  field->SelectRange(1, 3);
  field->Message(GuiMessage(kMsgCopy, 0, field));
  field->Message(GuiMessage(kMsgPaste, 0, field));  // replaces "el" with "el": still 5
  EXPECT_STREQ(field->Text(), "hello");
  field->Message(GuiMessage(kMsgPaste, 0, field));  // one byte of room
  EXPECT_STREQ(field->Text(), "heello");

  SetJapanese(true);
  auto* japanese = new GuiStringEdit(GuiRect(10, 40, 100, 55), "a", 6, kEditable, 4);
  screen->Add(japanese, false);
  desktop_->SetClipboardText("\x82\xA0\x82\xA2");
  japanese->SetEditFlags(GuiStringEdit::kCaretMode);
  japanese->Message(GuiMessage(kMsgPaste, 0, japanese));
  EXPECT_STREQ(japanese->Text(), "\x82\xA0" "a");  // 3 bytes: the second character does not fit
}

TEST_F(StringEditTest, CopyAndCutNeedASelection) {
  auto* field = MakeField("");
  Type(field, "abc");
  desktop_->SetClipboardText("keep");
  field->Message(GuiMessage(kMsgCut, 0, field));
  field->Message(GuiMessage(kMsgCopy, 0, field));
  EXPECT_EQ(desktop_->ClipboardText(), "keep");
  EXPECT_STREQ(field->Text(), "abc");
}

TEST_F(StringEditTest, EnterAndFocusLossSendEditFinished) {
  auto* field = MakeField("");
  Type(field, "ab");
  Key(field, kKeyEnter);
  EXPECT_EQ(field->EditFlags(), 0);
  auto* other = new GuiStringEdit(GuiRect(10, 40, 100, 55), "", 6, kEditable);
  screen->Add(other, false);
  desktop_->SetFocus(other);  // idle: losing the focus sends nothing
  desktop_->SetFocus(field);  // with a text: selection mode
  desktop_->SetFocus(other);  // focus lost in selection mode
  RunLoop();
  EXPECT_EQ(screen->Count(kEditDone), 2);
}

TEST_F(StringEditTest, ReadOnlyFieldTakesNoFocusAndPassesKeysOn) {
  auto* field = MakeField("fixed", 0, 0x0008);
  EXPECT_NE(desktop_->Focus(), field);
  EXPECT_FALSE(field->AcceptsFocus());
  field->Message(GuiMessage(kMsgKeyDown, 'x', field));
  EXPECT_STREQ(field->Text(), "fixed");
  EXPECT_EQ(screen->Count(kMsgKeyDown), 1);
  desktop_->SetClipboardText("zz");
  field->Message(GuiMessage(kMsgPaste, 0, field));
  EXPECT_STREQ(field->Text(), "fixed");
}

TEST_F(StringEditTest, EndScrollsTheViewSoTheCaretStaysInsideAndHomeGoesBack) {
  auto* field = MakeField(std::string(30, 'w').c_str());  // 180 pixels in 85
  Key(field, kKeyEnd);
  EXPECT_EQ(field->Caret(), 30);
  EXPECT_GT(field->FirstVisible(), 0);
  EXPECT_LT(field->CaretX(), field->ClientRect().right);
  EXPECT_GE(field->CaretX(), field->ClientRect().left);
  Key(field, kKeyHome);
  EXPECT_EQ(field->FirstVisible(), 0);
  EXPECT_EQ(field->CaretX(), field->ClientRect().left);
  Key(field, kKeyRight);
  EXPECT_EQ(field->CaretX(), field->ClientRect().left + 6);
}

TEST_F(StringEditTest, DoubleByteCharactersAreNeverSplit) {
  SetJapanese(true);
  // "A", the kanji 0x889F (its trail byte 0x9F is also a lead value), "B".
  auto* field = MakeField("A\x88\x9F" "B");
  Key(field, kKeyEnd);
  Key(field, kKeyBackspace);  // removes "B" alone
  EXPECT_STREQ(field->Text(), "A\x88\x9F");
  Key(field, kKeyBackspace);  // both bytes of the kanji
  EXPECT_STREQ(field->Text(), "A");

  field->SetText("A\x88\x9F" "B");
  const int rightStops[] = {1, 3, 4, 4};
  for (int stop : rightStops) {
    Key(field, kKeyRight);
    EXPECT_EQ(field->Caret(), stop);
  }
  const int leftStops[] = {3, 1, 0, 0};
  for (int stop : leftStops) {
    Key(field, kKeyLeft);
    EXPECT_EQ(field->Caret(), stop);
  }
  Key(field, kKeyRight);
  EXPECT_EQ(field->CaretX(), field->ClientRect().left + 6);
  Key(field, kKeyRight, kShiftStateDown);  // Shift: the selection takes the whole kanji
  EXPECT_EQ(field->SelectionStart(), 1);
  EXPECT_EQ(field->SelectionEnd(), 3);
  Key(field, kKeyDelete);
  EXPECT_STREQ(field->Text(), "AB");
  Key(field, kKeyLeft);
  Key(field, kKeyDelete);
  EXPECT_STREQ(field->Text(), "B");
}

TEST_F(StringEditTest, DoubleByteKeysTypeTheirCodePageBytesWithinTheLimit) {
  SetJapanese(true);
  auto* field = MakeField("", 4);
  Key(field, 0x3042);  // HIRAGANA LETTER A
  EXPECT_STREQ(field->Text(), "\x82\xA0");
  Type(field, "x");
  Key(field, 0x3042);  // 3 + 2 bytes would pass 4
  EXPECT_STREQ(field->Text(), "\x82\xA0x");
  Type(field, "y");
  EXPECT_EQ(field->TextLength(), 4);
}

// A field marked for a map's single-byte text (its own mark or its
// window's) edits bytes under the Japanese rules too: "\xE9g" ("eg" with an
// acute, a two-byte pair by those rules) is two letters, a typed Latin-1
// key is its byte, and a double-byte key types nothing.
TEST_F(StringEditTest, AFieldMarkedSingleByteEditsBytesUnderTheJapaneseRules) {
  SetJapanese(true);
  for (bool markWindow : {false, true}) {
    SCOPED_TRACE(markWindow ? "the window marked" : "the field marked");
    auto* field = MakeField("\xE9g");
    (markWindow ? static_cast<GuiWidget*>(screen) : field)->SetSingleByteText(true);
    Key(field, kKeyEnd);
    Key(field, kKeyBackspace);
    EXPECT_STREQ(field->Text(), "\xE9");
    Key(field, 0xD6);  // O umlaut
    EXPECT_STREQ(field->Text(), "\xE9\xD6");
    EXPECT_EQ(field->CaretX(), field->ClientRect().left + 12) << "two single-byte glyphs";
    Key(field, 0x3042);  // HIRAGANA LETTER A has no single byte
    EXPECT_STREQ(field->Text(), "\xE9\xD6");
    screen->Destroy();
    RunLoop();
  }
  // Unmarked, the same key goes through the Japanese code page, which has
  // no O umlaut.
  auto* field = MakeField("");
  Key(field, 0xD6);
  EXPECT_STRNE(field->Text(), "\xD6");
}

TEST_F(StringEditTest, SelectRangeOutsideTheTextLeavesEveryMode) {
  auto* field = MakeField("abc");
  field->SelectRange(1, 2);
  EXPECT_EQ(field->EditFlags() & GuiStringEdit::kSelectionMode, GuiStringEdit::kSelectionMode);
  field->SelectRange(2, 9);
  EXPECT_EQ(field->EditFlags(), 0);
  field->SelectRangeByPointers(field->Text(), field->Text() + 1);
  EXPECT_EQ(field->SelectionStart(), 0);
  EXPECT_EQ(field->SelectionEnd(), 2);
}

}  // namespace
}  // namespace ostrel::gui
