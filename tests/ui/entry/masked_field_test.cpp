// Masked entry fields: positions, typing, cycling, toggles, leading zeros
// (blanked when editing ends, or kept by a field that keeps them) and the
// report when editing ends.
#include <gtest/gtest.h>

#include <string>

#include "frame/window/key_translation.h"
#include "platform/win/soft_input_panel.h"
#include "platform/win/win_constants.h"
#include "tests/ui/ui_test_kit.h"
#include "tests/ui/widgets_recorder.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

using testing::RecordingWindow;

// Each test builds a field from a text and a mask of the same length, where every mask letter
// rules the character at its position. Keys go directly to the field, and its reports are read
// from the window around it.
class MaskedFieldTest : public testing::ScreenTest {
 protected:
  MaskedFieldTest() {
    ResetKeyTranslation();
    win::ResetSoftInputPanel();
  }
  ~MaskedFieldTest() override {
    ResetKeyTranslation();
    win::ResetSoftInputPanel();
  }

  // May be called more than once in a test. Each call adds a new window with a new field and
  // points window_ and field_ at them, so finish with the earlier field first.
  MaskedEditField* Make(const char* text, const char* mask, int top = 40) {
    window_ = new RecordingWindow;
    desktop_->Add(window_, true);
    field_ = new MaskedEditField(gui::GuiRect(10, top, 200, top + 20), text, mask, 7,
                                 gui::kStyleEnabled | gui::kStyleEditable | gui::kFrameSunk, 34);
    window_->Add(field_, true);
    // The focus alone does not start editing. Tests call BeginEdit for that, or tap the field.
    desktop_->SetFocus(field_);
    return field_;
  }
  void Key(int key, uintptr_t word = 0) {
    gui::GuiMessage m(gui::kMsgKeyDown, int16_t(key), field_);
    m.word = word;
    field_->Message(m);
  }
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) Key(k);
  }
  std::string Text() const { return field_->Text(); }
  std::vector<gui::GuiMessage> Edited() {
    // The report of an ended edit is posted, not sent, so the queue has to run before the window's
    // log is read. The result holds all reports so far, not just the latest.
    RunLoop();
    return window_->OfType(kMsgFieldEdited);
  }

  RecordingWindow* window_ = nullptr;
  MaskedEditField* field_ = nullptr;
};

TEST_F(MaskedFieldTest, DateMaskMovesOverFixedPositionsAndTheMonth) {
  // The cursor can stand at 0, 1, 3, 7 and 8. Positions 2 and 6 are fixed blanks, and the three M
  // letters form one stop at 3 that is selected as a whole.
  Make("12 MAR 05", "jnsMMMsnn");
  EXPECT_EQ(field_->Cursor(), 0);
  field_->BeginEdit();
  Key(gui::kKeyRight);
  EXPECT_EQ(field_->Cursor(), 1);
  Key(gui::kKeyRight);
  EXPECT_EQ(field_->Cursor(), 3);
  EXPECT_EQ(field_->SelectionStart(), 3);
  EXPECT_EQ(field_->SelectionEnd(), 6) << "the month is selected whole";
  Key(gui::kKeyUp);
  EXPECT_EQ(Text(), "12 APR 05");
  Key(gui::kKeyRight);
  EXPECT_EQ(field_->Cursor(), 7);
  Key(gui::kKeyRight);
  EXPECT_EQ(field_->Cursor(), 8);
  Key(gui::kKeyRight);
  EXPECT_EQ(field_->Cursor(), 8) << "no position past the text";
  Key(gui::kKeyLeft);
  Key(gui::kKeyLeft);
  EXPECT_EQ(field_->Cursor(), 3) << "left lands on the month's start";
  Keys({gui::kKeyLeft, gui::kKeyLeft});
  EXPECT_EQ(field_->Cursor(), 0);
  // A refused digit also leaves the cursor in place, so the '3' that follows still lands on
  // position 0 and then moves the cursor on to 1.
  Key('4');
  EXPECT_EQ(Text(), "12 APR 05") << "'j' takes 0..3 only";
  Key('3');
  // Digits are checked one position at a time, not as a date: 32 is taken as a day because '3'
  // fits 'j' and the '2' was already there.
  EXPECT_EQ(Text(), "32 APR 05");
  EXPECT_EQ(field_->Cursor(), 1);
}

TEST_F(MaskedFieldTest, MonthNamesWrapBothWays) {
  Make("01 DEC 99", "jnsMMMsnn");
  field_->BeginEdit();
  Keys({gui::kKeyRight, gui::kKeyRight, gui::kKeyUp});
  // Up from the last month gives the first and leaves the year at 99. The two Downs go back
  // through DEC to NOV.
  EXPECT_EQ(Text(), "01 JAN 99");
  Key(gui::kKeyDown);
  Key(gui::kKeyDown);
  EXPECT_EQ(Text(), "01 NOV 99");
}

// One step of a character under a mask letter: to is what follows from when forward is set, and
// what comes before it otherwise.
struct CycleCase {
  char letter;
  char from;
  bool forward;
  char to;
};

TEST(MaskLetters, CycleTable) {
  // Each letter has its own ring of characters. For 'b' the minus sign follows 9 and comes before
  // 0; for 'o' the digits run on into A to F. A character outside the ring of 'n', such as 'X',
  // stays as it is.
  const CycleCase cases[] = {
      {'n', '9', true, '0'},  {'n', '0', false, '9'}, {'o', '9', true, 'A'},  {'o', 'F', true, '0'},
      {'o', '0', false, 'F'}, {'b', '9', true, '-'},  {'b', '-', true, '0'},  {'b', '0', false, '-'},
      {'b', '-', false, '9'}, {'b', '4', true, '5'},  {'a', 'Z', true, ' '},  {'a', '.', true, 'A'},
      {'a', 'A', false, '.'}, {'a', ' ', true, '\''}, {'c', '9', true, 'A'},  {'c', 'a', true, ' '},
      {'c', '?', true, 'A'},  {'c', '?', false, '9'}, {'c', '!', true, '\''}, {'c', '!', false, ' '},
      {'c', ')', true, '-'},  {'c', ')', false, '\''}, {'c', '/', true, '0'}, {'c', '/', false, '.'},
      {'c', '\x05', false, 'Z'}, {'h', '1', true, '0'}, {'j', '3', true, '0'}, {'f', '0', false, '4'},
      {'n', 'X', true, 'X'},
  };
  for (const CycleCase& c : cases) {
    // A fresh range for each row, because the function leaves the letter's range in it and one row
    // could otherwise hide a fault of the next.
    CycleRange range;
    EXPECT_EQ(CycleMaskCharacter(c.letter, c.from, c.forward, range), c.to)
        << c.letter << " '" << c.from << "' " << (c.forward ? "up" : "down");
  }
}

TEST(MaskLetters, LetterOutsideTheTableKeepsTheLastRange) {
  CycleRange range;
  EXPECT_EQ(CycleMaskCharacter('h', '1', true, range), '0');
  // 'x' has no range of its own, so the one left by 'h' applies and the character goes back and
  // forth between 0 and 1.
  EXPECT_EQ(CycleMaskCharacter('x', '0', true, range), '1') << "range of 'h' still in use";
  EXPECT_EQ(CycleMaskCharacter('x', '1', true, range), '0');
}

// Typing can be narrower than cycling: 'o' refuses a typed 'A' although Up reaches it from 9. The
// fixed letter 's' refuses even a blank.
TEST(MaskLetters, AcceptedCharacters) {
  EXPECT_TRUE(MaskAccepts('a', '\''));
  EXPECT_TRUE(MaskAccepts('c', '\''));
  EXPECT_FALSE(MaskAccepts('a', '\\'));
  EXPECT_FALSE(MaskAccepts('a', '7'));
  EXPECT_TRUE(MaskAccepts('c', '7'));
  EXPECT_FALSE(MaskAccepts('g', '7'));
  EXPECT_TRUE(MaskAccepts('g', '6'));
  EXPECT_FALSE(MaskAccepts('o', 'A')) << "hexadecimal letters only by cycling";
  EXPECT_FALSE(MaskAccepts('s', ' '));
  EXPECT_FALSE(MaskAccepts('n', '\0'));
}

TEST_F(MaskedFieldTest, SignPositionTakesPlusAndMinusInKeypadMode) {
  Make("12 ", "nnt");
  EXPECT_EQ(GetKeypadCharMode(), 0u);
  field_->BeginEdit();
  EXPECT_EQ(GetKeypadCharMode(), 1u);
  EXPECT_TRUE(win::IsSoftInputPanelShown());
  // Two steps over the digits reach the sign at position 2, which is blank at first.
  Keys({gui::kKeyRight, gui::kKeyRight});
  ASSERT_EQ(field_->Cursor(), 2);
  Key('-', gui::kKeyCharacterMark);
  EXPECT_EQ(Text(), "12-");
  Key('+', gui::kKeyCharacterMark);
  EXPECT_EQ(Text(), "12+");
  EXPECT_EQ(field_->Cursor(), 2) << "the sign position stays selected";
  // With two signs to choose from, Up and Down do the same: each swaps the sign that is there.
  Key(gui::kKeyUp);
  EXPECT_EQ(Text(), "12-");
  Key(gui::kKeyDown);
  EXPECT_EQ(Text(), "12+");
  Key(gui::kKeyEnter);
  EXPECT_EQ(GetKeypadCharMode(), 0u);
  EXPECT_FALSE(win::IsSoftInputPanelShown());
}

// The keypad's + and - keys themselves, through the key translation: while
// the field edits they type their character, which sets the sign (were they
// to type nothing, the keypad could not give a sign); once editing ends
// they are the zoom keys again and their characters say nothing.
TEST_F(MaskedFieldTest, TheKeypadsPlusAndMinusKeysSetTheSignWhileTheFieldEdits) {
  ResetKeyTranslation();
  Make("12 ", "nnt");
  field_->BeginEdit();
  Keys({gui::kKeyRight, gui::kKeyRight});
  // Plays a whole keystroke in its order of key down, character, key up. If the key-down already
  // gives a code, that code is returned and the field gets nothing. Otherwise the character is
  // sent to the field, marked when the translation says it is one.
  const auto press = [this](uint32_t virtualKey, char character) {
    const int down = TranslateKeyDown(virtualKey, true);
    const KitKey typed = TranslateCharKey(uint8_t(character));
    TranslateKeyDown(virtualKey, false);
    if (down != 0) return down;
    if (typed.code != 0) Key(typed.code, typed.character ? gui::kKeyCharacterMark : 0);
    return typed.code;
  };
  EXPECT_EQ(press(win::kVkSubtract, '-'), '-');
  EXPECT_EQ(Text(), "12-");
  EXPECT_EQ(press(win::kVkAdd, '+'), '+');
  EXPECT_EQ(Text(), "12+");
  Key(gui::kKeyEnter);
  // ENTER has ended the edit, so the same key now gives its zoom code on the way down and the
  // field's text is left alone.
  EXPECT_EQ(press(win::kVkSubtract, '-'), gui::kKeyZoomOut);
  EXPECT_EQ(press(win::kVkAdd, '+'), gui::kKeyZoomIn);
  ResetKeyTranslation();
}

TEST_F(MaskedFieldTest, TogglesAmPmAndHemispheres) {
  Make("10 30AM N", "hnsknusst");
  field_->BeginEdit();
  // Four steps go 0, 1, 3, 4, 5. The 's' at position 6 covers the second letter of AM, so the
  // cursor passes over it, and the next stop after 5 is 8.
  Keys({gui::kKeyRight, gui::kKeyRight, gui::kKeyRight, gui::kKeyRight});
  ASSERT_EQ(field_->Cursor(), 5);
  EXPECT_EQ(field_->SelectionEnd(), 7) << "AM/PM is two characters wide";
  Key(gui::kKeyUp);
  EXPECT_EQ(Text(), "10 30PM N");
  Key(gui::kKeyRight);
  ASSERT_EQ(field_->Cursor(), 8);
  // The same mask letter 't' that holds a plus or minus sign elsewhere swaps N and S here, so the
  // character already there decides which pair is used.
  Key(gui::kKeyDown);
  EXPECT_EQ(Text(), "10 30PM S");
  Key(gui::kKeyDown);
  EXPECT_EQ(Text(), "10 30PM N");
}

TEST_F(MaskedFieldTest, LeadingZerosShownWhileEditingAndBlankedAfter) {
  struct Case {
    const char* edited;
    const char* finished;
  } cases[] = {{"0005", "   5"}, {"0000", "   0"}, {"1000", "1000"}, {"0102", " 102"}};
  for (const Case& c : cases) {
    Make(c.edited, "nnnn");
    field_->BeginEdit();
    Key(gui::kKeyEnter);
    // Blanking runs from the left up to the first digit other than 0 and spares the last digit:
    // "0000" keeps one zero, and the inner zero of "0102" stays.
    EXPECT_EQ(Text(), c.finished) << c.edited;
  }
}

TEST_F(MaskedFieldTest, AFieldThatKeepsLeadingZerosEndsItsEditsWithThem) {
  struct Case {
    const char* text;
    const char* mask;
    const char* typed;
    int key;
    const char* finished;
  } cases[] = {{"0105", "nnnn", "00", gui::kKeyEnter, "0005"},
               {"0000", "nnnn", "", gui::kKeyEnter, "0000"},
               {"12:25PM", "hnsknu", "0", gui::kKeyEnter, "02:25PM"},
               {"05 MAR 24", "jnsMMMsnn", "1", gui::kKeyEsc, "05 MAR 24"},
               {"016\x0c" "00.000E", "hnnsknsnnnt", "1", gui::kKeyEsc, "016\x0c" "00.000E"},
               // A text written with blanks comes out with zeros: the choice
               // is for texts written with them.
               {"  5", "nnn", "", gui::kKeyEnter, "005"}};
  for (const Case& c : cases) {
    Make(c.text, c.mask);
    // Set before the edit begins. In the first row "00" typed over "0105" gives "0005", which
    // would otherwise end as "   5".
    field_->KeepLeadingZeros();
    field_->BeginEdit();
    // An empty string types nothing, so those rows test beginning and ending an edit by itself.
    for (const char* t = c.typed; *t; ++t) Key(*t);
    Key(c.key);
    // The rows that end with ESC check that the typed digit is undone and that the zeros of the
    // old text come back with it.
    EXPECT_EQ(Text(), c.finished) << c.text;
    EXPECT_FALSE(field_->IsEditing());
  }
}

TEST_F(MaskedFieldTest, LastZeroStaysBeforeAFixedPosition) {
  Make("00:05", "nnsnn");
  field_->BeginEdit();
  Key(gui::kKeyEnter);
  // The digit right before the colon counts as the last of its group and stays, so the hour is not
  // blanked away. The zero behind the colon is untouched.
  EXPECT_EQ(Text(), " 0:05");
}

TEST_F(MaskedFieldTest, BeginEditFillsBlanksWithZeros) {
  Make("  5 12", "nnnsnn");
  field_->BeginEdit();
  EXPECT_EQ(Text(), "005 12");
  // The text to restore is saved before the blanks are filled, so ESC can bring back the blanks
  // and not the zeros. The fixed blank at position 3 is not filled.
  EXPECT_EQ(field_->RestoreText(), "  5 12");
}

TEST_F(MaskedFieldTest, EnterAndEscPostFieldEditedWith13And27) {
  Make("15", "nn");
  field_->BeginEdit();
  Key('7');
  EXPECT_EQ(Text(), "75");
  Key(gui::kKeyEnter);
  EXPECT_FALSE(field_->IsEditing());
  field_->BeginEdit();
  Key('2');
  Key(gui::kKeyEsc);
  // The text to restore is taken anew at each BeginEdit: the second edit made "25", and ESC goes
  // back to the confirmed "75", not to the "15" of the start.
  EXPECT_EQ(Text(), "75") << "ESC restores the text from before editing";
  const std::vector<gui::GuiMessage> edited = Edited();
  // One report for each ended edit, told apart by the key in the parameter.
  ASSERT_EQ(edited.size(), 2u);
  EXPECT_EQ(edited[0].parameter, gui::kKeyEnter);
  EXPECT_EQ(edited[1].parameter, gui::kKeyEsc);
  EXPECT_EQ(edited[1].source, field_);
}

TEST_F(MaskedFieldTest, IdleKeysGoToTheParentAndPenTapStartsEditing) {
  Make("12", "nn");
  gui::GuiMessage up(gui::kMsgKeyDown, gui::kKeyUp);
  field_->Message(up);
  // Although the field has the focus, Up changes nothing while it is not editing; the key is
  // passed to the window, which can use it to move on.
  EXPECT_EQ(Text(), "12");
  RunLoop();
  ASSERT_EQ(window_->OfType(gui::kMsgKeyDown).size(), 1u);
  EXPECT_EQ(window_->OfType(gui::kMsgKeyDown)[0].parameter, gui::kKeyUp);
  gui::GuiMessage pen(gui::kMsgPointerUp, 0, field_);
  field_->Message(pen);
  RunLoop();
  EXPECT_TRUE(field_->IsEditing());
  EXPECT_EQ(GetKeypadCharMode(), 1u);
}

TEST_F(MaskedFieldTest, FocusLossHidesThePanelButKeepsEditing) {
  Make("12", "nn");
  field_->BeginEdit();
  desktop_->SetFocus(window_);
  RunLoop();
  EXPECT_FALSE(win::IsSoftInputPanelShown());
  EXPECT_EQ(GetKeypadCharMode(), 0u);
  EXPECT_TRUE(field_->IsEditing());
  // Sent directly to the field, which no longer has the focus. The edit is still open at position
  // 0, so Up turns the 1 into a 2.
  Key(gui::kKeyUp);
  EXPECT_EQ(Text(), "22") << "the next key still edits";
}

TEST_F(MaskedFieldTest, PanelGoesWhereItDoesNotCoverTheField) {
  Make("12", "nn", 40);
  field_->BeginEdit();
  win::SipInfo high{};
  win::SipGetInfo(high);
  EXPECT_EQ(high.panel.left, 2);
  EXPECT_EQ(high.panel.bottom, high.visibleDesktop.bottom - 2);
  // Ends the first edit while field_ still points to that field; the next Make replaces the
  // pointer.
  Key(gui::kKeyEnter);
  Make("12", "nn", 250);
  field_->BeginEdit();
  win::SipInfo low{};
  win::SipGetInfo(low);
  EXPECT_EQ(low.panel.top, 2);
  EXPECT_EQ(low.panel.left, 2);
}

TEST_F(MaskedFieldTest, TypedCharacterNeverActsAsANavigationKey) {
  Make("12", "nn");
  field_->BeginEdit();
  // Here the code of the Right key arrives marked as a typed character. It must be judged as a
  // character, which 'n' refuses, so the cursor stays at 0 and the edit goes on.
  Key(gui::kKeyRight, gui::kKeyCharacterMark);
  EXPECT_EQ(field_->Cursor(), 0);
  EXPECT_TRUE(field_->IsEditing());
}

TEST_F(MaskedFieldTest, UnacceptedKeysGoThroughTheFieldHandling) {
  Make("12", "nn");
  field_->BeginEdit();
  Key(gui::kKeyMenu);
  Key('x', gui::kKeyCharacterMark);
  RunLoop();
  const auto keys = window_->OfType(gui::kMsgKeyDown);
  // The two refused keys end differently: the menu key stops at the field, while the letter that
  // 'n' does not take is passed to the window, and neither changes the text.
  ASSERT_EQ(keys.size(), 1u) << "the menu key is swallowed, the letter goes on";
  EXPECT_EQ(keys[0].parameter, 'x');
  EXPECT_EQ(Text(), "12");
}

}  // namespace
}  // namespace ostrel
