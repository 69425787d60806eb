/*
 * A free-text field that ties the soft input panel to its focus and turns keys into edits. Message
 * sorts the events: gaining the focus raises the panel, and losing it, hiding or destruction
 * lowers it through Lower. Key presses run through KeyDown, which tries the kit's HandleKey and
 * passes what that refuses to UnusedKey. panelRaised_ records whether this field put the panel up.
 */
#include "ui/entry/keyboard_edit_field.h"

#include <algorithm>
#include <string>

#include "ui/entry/soft_panel_placement.h"

namespace ostrel {

KeyboardEditField::KeyboardEditField(const gui::GuiRect& rect, const char* text, uint16_t id, uint16_t maxLength,
                                     uint16_t style)
    : gui::GuiStringEdit(rect, text, id, style, maxLength) {
  signalMask_ = gui::SignalBit(gui::kSignalTextChanged);
  // An empty text gives caret 0, any other text 1.
  caret_ = std::min(1, TextLength());
}

KeyboardEditField::~KeyboardEditField() {
  // Tested here, unlike in Lower, so deleting a field that never raised the panel leaves another
  // field's panel up.
  if (panelRaised_) LowerSoftPanel();
}

void KeyboardEditField::Lower() {
  LowerSoftPanel();
  panelRaised_ = false;
}

void KeyboardEditField::MoveCursorTo(int8_t count) {
  caret_ = 0;
  firstVisible_ = 0;
  caretX_ = client_.left;
  // A character that begins before count is passed whole, so count 1 on a two-byte character ends
  // at 2. The step of at least 1 guarantees that the loop ends; a count of 0 or less stays at the
  // start.
  int target = 0;
  while (target < count && target < TextLength()) target += std::max(1, CharLengthAt(target));
  PlaceCaret(target);
  Invalidate(client_);
}

int KeyboardEditField::FocusGained(const gui::GuiMessage& message) {
  RaiseSoftPanelFor(client_.top);
  panelRaised_ = true;
  // Without a saved text the string edit's own focus handling runs, even with the flag set.
  if (TextLength() > 0 && savedText_ && caretToEndOnFocus_) {
    SelectRange(0, TextLength());
    HandleKey(gui::kKeyRight);  // on a selection: the caret goes behind the text
    Redraw();
    return gui::GuiWidget::Message(message);
  }
  return gui::GuiStringEdit::Message(message);
}

// The saved text stays with the field for the next focus gain.
int KeyboardEditField::FocusLost(const gui::GuiMessage& message) {
  editFlags_ = 0;
  selectionStart_ = selectionEnd_ = -1;
  Invalidate(client_);
  Redraw();
  Lower();
  return gui::GuiWidget::Message(message);
}

int KeyboardEditField::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgShow:
    case gui::kMsgFocusGained:
      // A show message raises the panel only if the field already has the focus.
      if (message.type == gui::kMsgShow && !HasFocus()) return gui::GuiStringEdit::Message(message);
      return FocusGained(message);
    case gui::kMsgFocusLost:
      return FocusLost(message);
    case gui::kMsgHide:
    case gui::kMsgDestroy:
      Lower();
      return gui::GuiStringEdit::Message(message);
    case gui::kMsgKeyDown:
      return KeyDown(message);
    default:
      return gui::GuiStringEdit::Message(message);
  }
}

int KeyboardEditField::KeyDown(const gui::GuiMessage& message) {
  const int key = message.parameter;
  const bool typed = gui::IsTypedCharacter(message);
  // Comes before the IsEditable test, so selecting also works in a field that can't be edited.
  if (!typed && (message.word & gui::kModifierAny) && (key == gui::kKeyLeft || key == gui::kKeyRight)) {
    ExtendSelection(key);
    Redraw();
    return 0;
  }
  if (!IsEditable()) return gui::GuiStringEdit::Message(message);
  const bool printable = TypesKey(key);
  if (overwrite_ && printable && !HasSelection()) HandleKey(gui::kKeyDelete);
  // A typed character that TypesKey refuses never reaches HandleKey and counts as unused; other
  // keys are always tried.
  const bool used = typed ? printable && HandleKey(key) : HandleKey(key) != 0;
  if (!used) return UnusedKey(message);
  Redraw();
  if (printable) SendSignal(gui::kSignalTextChanged);
  return 0;
}

int KeyboardEditField::UnusedKey(const gui::GuiMessage& message) {
  const int key = message.parameter;
  if (gui::IsTypedCharacter(message) || key == gui::kKeyEnter) return gui::GuiWidget::Message(message);
  if (key == gui::kKeyEsc) {
    if ((editFlags_ & kCaretMode) && savedText_) {
      const std::string saved = *savedText_;
      text_.Edit() = saved;
      firstVisible_ = 0;
      PlaceCaret(std::min(1, TextLength()));
      selectionStart_ = 0;
      selectionEnd_ = TextLength();
      // kCaretMode is left out of the new flags, so a second ESC fails the test above and goes on
      // to the parent.
      editFlags_ = TextLength() > 0 ? uint16_t(kSelectionMode | kWholeSelected) : 0;
      Redraw();
      return 0;
    }
    return gui::GuiWidget::Message(message);
  }
  return gui::GuiStringEdit::Message(message);
}

}  // namespace ostrel
