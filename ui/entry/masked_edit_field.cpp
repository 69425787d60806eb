/*
 * Edits a text in place under a mask of equal length, one letter per position. Message has two
 * modes: idle keys are queued for the parent until ENTER calls BeginEdit, and from then on
 * EditingKey moves the cursor, types or cycles. ENTER or ESC leaves the mode through Finish, which
 * tidies the text and queues an edited message for the parent. cursor_ is the field's own position
 * in the mask, shown to the user as a selection, so a change of cursor or text is followed by
 * SelectCurrentField.
 */
#include "ui/entry/masked_edit_field.h"

#include <cstring>

#include "platform/gui/base/gui_message_queue.h"
#include "ui/base/program_messages.h"
#include "ui/entry/soft_panel_placement.h"

namespace ostrel {

namespace {

// The text part keeps its own copy, which editing changes in place.
uint16_t OwningStyle(uint16_t style) { return uint16_t(style | gui::kStyleOwnText); }

void Post(const gui::GuiMessage& message) {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(message);
}

}  // namespace

MaskedEditField::MaskedEditField(const gui::GuiRect& rect, const char* text, const char* mask, uint16_t id,
                                 uint16_t style, uint16_t maxLength, const gui::GuiFont* font)
    : FieldStringEdit(rect, text, id, OwningStyle(style), maxLength) {
  if (font) SetFont(font);
  SetTextAndMask(text, mask);
}

MaskedEditField::MaskedEditField(int x, int y, const char* text, const char* mask, uint16_t id, uint16_t style,
                                 uint16_t maxLength, const gui::GuiFont* font)
    : FieldStringEdit(x, y, text, id, OwningStyle(style), maxLength, font) {
  SetTextAndMask(text, mask);
}

MaskedEditField::~MaskedEditField() = default;

// Text and mask must both be set before the cursor, because FirstEditableFrom measures the two.
// restoreText_ isn't touched and changes only in BeginEdit.
void MaskedEditField::SetTextAndMask(const char* text, const char* mask) {
  SetText(text);
  SetMask(mask);
  cursor_ = FirstEditableFrom(0);
  editing_ = false;
}

// ---- positions -------------------------------------------------------------

char MaskedEditField::LetterAt(int position) const {
  // The '\0' for a position outside the mask has no rule, so nothing can be typed there.
  if (position < 0 || position >= int(std::strlen(mask_))) return '\0';
  return mask_[position];
}

int MaskedEditField::EditableLength() const {
  return std::min(TextLength(), int(std::strlen(mask_)));
}

// Searches forward, then backward: mask "ssnn" from 0 gives 2. With nothing editable or an empty
// text the result is 0, the same value as a real first position.
int MaskedEditField::FirstEditableFrom(int start) const {
  const int length = EditableLength();
  for (int p = start; p < length; ++p) {
    if (LetterAt(p) != kMaskFixed) return p;
  }
  for (int p = std::min(start, length - 1); p >= 0; --p) {
    if (LetterAt(p) != kMaskFixed) return p;
  }
  return 0;
}

// Steps over the whole current field and then over fixed characters: in "nnsnn" position 1 leads
// to 3, and a month at 0 is left for 3 or later. At the end the cursor stays put.
int MaskedEditField::NextPosition() const {
  int p = cursor_ + FieldWidthAt(cursor_);
  while (p < EditableLength() && LetterAt(p) == kMaskFixed) ++p;
  return p < EditableLength() ? p : cursor_;
}

int MaskedEditField::PreviousPosition() const {
  int p = cursor_ - 1;
  while (p >= 0 && LetterAt(p) == kMaskFixed) --p;
  // Coming from the right, the search lands on the last of the three month positions, so two more
  // steps back reach the first: in "nnsMMMsnn" 7 leads past 6 to 5 and then to 3.
  if (p >= 0 && LetterAt(p) == kMaskMonth) p -= 2;
  return p >= 0 ? p : cursor_;
}

int MaskedEditField::FieldWidthAt(int position) const {
  const char letter = LetterAt(position);
  if (letter == kMaskMonth) return 3;
  if (letter == kMaskAmPm) return 2;
  return 1;
}

int MaskedEditField::FirstMonthPosition() const {
  const char* first = std::strchr(mask_, kMaskMonth);
  return first ? int(first - mask_) : -1;
}

void MaskedEditField::SelectCurrentField() {
  const int end = std::min(cursor_ + FieldWidthAt(cursor_), TextLength());
  SelectRange(cursor_, end);
}

// Replaces the text and resets scroll and caret, but sets no selection; the callers do that next.
void MaskedEditField::ShowText(const std::string& text) {
  text_.Edit() = text;
  firstVisible_ = 0;
  PlaceCaret(0);
}

// ---- editing ---------------------------------------------------------------

void MaskedEditField::FillLeadingZeros(std::string& text) const {
  // Stops at the first character that isn't blank or whose letter lacks the rule, so "  5" under
  // "nnn" becomes "005" and later blanks survive.
  for (size_t p = 0; p < text.size() && HasLeadingZeroRule(LetterAt(int(p))) && text[p] == ' '; ++p) text[p] = '0';
}

// Leading zeros become blanks; a field of zeros keeps its last zero.
void MaskedEditField::BlankLeadingZeros(std::string& text) const {
  size_t p = 0;
  while (p < text.size() && HasLeadingZeroRule(LetterAt(int(p))) && text[p] == '0') text[p++] = ' ';
  // Gives one zero back if the run used up the whole number: "000" ends as "  0", and "00.5" under
  // "nnsn" as " 0.5". In "007" the run stops at the 7, still inside the rule, and the result is "
  // 7".
  const bool stoppedOutsideRule = p >= text.size() || !HasLeadingZeroRule(LetterAt(int(p)));
  if (p > 0 && stoppedOutsideRule) text[p - 1] = '0';
}

void MaskedEditField::BeginEdit() {
  // Saved before the zeros are filled in, so ESC brings back the text as it stood.
  restoreText_ = Text();
  editing_ = true;
  std::string text = restoreText_;
  FillLeadingZeros(text);
  ShowText(text);
  SelectCurrentField();
  RaiseSoftPanelFor(client_.top);
}

// Serves ENTER and ESC alike; the copied message keeps the key as its parameter, which is how the
// parent tells them apart. The final text is in place before the message is queued, so the parent
// can read it on arrival.
void MaskedEditField::Finish(const gui::GuiMessage& key) {
  std::string text = Text();
  if (!keepLeadingZeros_) BlankLeadingZeros(text);
  ShowText(text);
  SelectRange(0, TextLength());
  Redraw();
  if (!parent_) return;
  gui::GuiMessage edited = key;
  edited.type = kMsgFieldEdited;
  edited.target = parent_;
  edited.source = this;
  Post(edited);
}

bool MaskedEditField::TypeCharacter(int key) {
  if (key <= 0 || key >= 256 || cursor_ >= TextLength()) return false;
  const char c = char(key);
  const char letter = LetterAt(cursor_);
  if (MaskAccepts(letter, c)) {
    text_.Edit()[size_t(cursor_)] = c;
    // At the last position the cursor doesn't move, so further characters overwrite the same
    // place.
    cursor_ = NextPosition();
    SelectCurrentField();
    return true;
  }
  if (letter == kMaskSign && (c == '+' || c == '-')) {
    char& at = text_.Edit()[size_t(cursor_)];
    // Only a blank or the opposite sign is replaced. A hemisphere letter stays, yet the key counts
    // as used and doesn't go to the parent.
    if (at == ' ' || at == (c == '+' ? '-' : '+')) at = c;
    SelectCurrentField();
    return true;
  }
  return false;
}

void MaskedEditField::CycleAtCursor(bool forward) {
  if (cursor_ >= TextLength()) return;
  const char letter = LetterAt(cursor_);
  std::string& text = text_.Edit();
  if (letter == kMaskMonth) {
    // The name is always replaced from its first position, wherever in it the cursor stands.
    const int first = FirstMonthPosition();
    CycleMonthName(text, size_t(first), forward);
    cursor_ = first;
  } else if (letter == kMaskSign || letter == kMaskAmPm) {
    ToggleMaskCharacter(text, size_t(cursor_));
  } else {
    // range_ carries over between calls because a letter without a rule keeps the last range. It
    // starts as 0..0, under which no character changes.
    text[size_t(cursor_)] = CycleMaskCharacter(letter, text[size_t(cursor_)], forward, range_);
  }
}

int MaskedEditField::EditingKey(const gui::GuiMessage& message) {
  const int key = message.parameter;
  const bool typed = gui::IsTypedCharacter(message);
  if (!typed && (key == gui::kKeyEnter || key == gui::kKeyEsc)) {
    editing_ = false;
    LowerSoftPanel();
    // Must come before Finish, which works on the text now shown and may blank leading zeros in
    // the restored text too.
    if (key == gui::kKeyEsc) ShowText(restoreText_);
    Finish(message);
    return 0;
  }
  if (TypeCharacter(key)) return 0;
  // A refused character must not reach the switch, where its code could be taken for an arrow key.
  if (typed) return FieldKeyDown(message);
  switch (key) {
    case gui::kKeyRight:
      cursor_ = NextPosition();
      break;
    case gui::kKeyLeft:
      cursor_ = PreviousPosition();
      break;
    case gui::kKeyUp:
    case gui::kKeyDown:
      CycleAtCursor(key == gui::kKeyUp);
      break;
    default:
      return FieldKeyDown(message);
  }
  SelectCurrentField();
  return 0;
}

int MaskedEditField::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    // The tap is queued as an ENTER to this field and takes the same path as the key: it starts an
    // edit when idle and ends a running one.
    case gui::kMsgPointerUp: {
      gui::GuiMessage enter = message;
      enter.type = gui::kMsgKeyDown;
      enter.parameter = gui::kKeyEnter;
      enter.target = this;
      Post(enter);
      return 0;
    }
    case gui::kMsgFocusLost:
    case gui::kMsgHide:
      LowerSoftPanel();
      return FieldStringEdit::Message(message);
    case gui::kMsgKeyDown:
      if (editing_) return EditingKey(message);
      if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
        BeginEdit();
        return 0;
      }
      // Goes straight to the parent, past FieldKeyDown, so an idle field neither swallows the
      // device keys nor restores text on the mark key.
      PushToParent(message);
      return 0;
    default:
      return FieldStringEdit::Message(message);
  }
}

}  // namespace ostrel
