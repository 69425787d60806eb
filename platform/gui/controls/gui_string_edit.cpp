// One-line text field with caret, selection and clipboard.
#include "platform/gui/controls/gui_string_edit.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel::gui {

// Edits one line of text held as bytes, where a character may take one or two of them. KeyDown
// sorts key messages and passes editing keys to HandleKey, which hands over to ReplaceSelection
// while a range is selected. Changes go through Erase and Insert, which leave the caret alone, so
// PlaceCaret must follow to bring caret, scroll position and caret pixel back in line with the
// text. Positions are byte offsets, and a selection counts only while its mode bit in editFlags_
// is set.
bool IsTypingKey(int key) {
  if (key >= 256) return IsDoubleByteKey(key);
  return (key >= 0x20 && key < 0x7F) || key >= 0xA0;
}

// The order matters: SetText reads style_ to decide on copying, and client_ for the caret's first
// pixel position.
GuiStringEdit::GuiStringEdit(const GuiRect& rect, const char* text, uint16_t id, uint16_t style, uint16_t maxLength)
    : GuiWidget(rect, id, style), maxLength_(maxLength) {
  type_ = kTypeStringEdit;
  GuiStringEdit::SetStyle(style);
  GuiStringEdit::InitClient();
  SetText(text);
}

void GuiStringEdit::SetStyle(uint16_t style) {
  style_ = style;
  if (style & kStyleEditable) {
    SetStatus(kStatusAcceptsFocus);
    signalMask_ |= SignalBit(kSignalEditDone);
  } else {
    ClearStatus(kStatusAcceptsFocus);
    signalMask_ = 0;
  }
}

void GuiStringEdit::InitClient() {
  client_ = InnerRect();
  client_.left = int16_t(client_.left + 1);
  client_.right = int16_t(client_.right - 1);
}

void GuiStringEdit::SetText(const char* text) {
  text_.Set(text, (style_ & (kStyleOwnText | kStyleEditable)) != 0);
  caret_ = 0;
  firstVisible_ = 0;
  selectionStart_ = selectionEnd_ = -1;
  editFlags_ = 0;
  caretX_ = client_.left;
  caretY_ = client_.top;
}

// A length in bytes, not characters, counted anew on each call.
int GuiStringEdit::TextLength() const { return int(std::strlen(text_.Get())); }

// ---- characters and the caret ----------------------------------------------

bool GuiStringEdit::TypesKey(int key) const {
  const SingleByteTextScope singleByte(SingleByteText());
  return IsTypingKey(key);
}

// Gives 0 outside the text, so Delete and Right at the end of the text have nothing to erase or
// step over.
int GuiStringEdit::CharLengthAt(int position) const {
  if (position < 0 || position >= TextLength()) return 0;
  const SingleByteTextScope singleByte(SingleByteText());
  return IsDoubleByteAt(text_.Get() + position) ? 2 : 1;
}

// The start of the character that ends at or spans `position`; found from the
// text's start, since a trail byte may look like a lead byte.
int GuiStringEdit::CharStartBefore(int position) const {
  // With a one-byte character followed by a two-byte one, position 3 gives 1 and position 1 gives
  // 0. The break ends the walk when position lies beyond the text.
  int start = 0;
  for (int at = 0; at < position;) {
    start = at;
    const int n = CharLengthAt(at);
    if (n == 0) break;
    at += n;
  }
  return start;
}

int GuiStringEdit::WidthOf(int from, int count) const {
  if (count <= 0) return 0;
  const SingleByteTextScope singleByte(SingleByteText());
  return MeasureText(text_.Get() + from, text_.Font(), count);
}

// Scrolls only as far as needed: back to the caret when it lies before the view, otherwise forward
// by whole characters until the caret is inside the right edge. With client_ from 0 to 50 and
// 10-pixel characters of one byte, a caret at 6 starts at pixel 60, drops two characters and ends
// at pixel 40 with firstVisible_ at 2.
void GuiStringEdit::PlaceCaret(int position) {
  caret_ = std::clamp(position, 0, TextLength());
  if (firstVisible_ > caret_) firstVisible_ = caret_;
  caretX_ = client_.left + WidthOf(firstVisible_, caret_ - firstVisible_);
  while (caretX_ >= client_.right && firstVisible_ < caret_) {
    const int n = CharLengthAt(firstVisible_);
    caretX_ -= WidthOf(firstVisible_, n);
    firstVisible_ += n;
  }
  caretY_ = client_.top;
}

void GuiStringEdit::Erase(int start, int end) {
  std::string& s = text_.Edit();
  start = std::clamp(start, 0, int(s.size()));
  // Clamped against the corrected start, so a reversed range erases nothing.
  end = std::clamp(end, start, int(s.size()));
  s.erase(size_t(start), size_t(end - start));
}

// Inserts bytes; with `limited`, only while the text stays within the
// maximum length (a paste is cut at a whole character to fit).
bool GuiStringEdit::Insert(int position, const std::string& bytes, bool limited) {
  std::string piece = bytes;
  if (limited && maxLength_ > 0) {
    const int room = int(maxLength_) - TextLength();
    if (room <= 0) return false;
    int fit = 0;
    const SingleByteTextScope singleByte(SingleByteText());
    while (fit < int(piece.size())) {
      const int n = IsDoubleByteAt(piece.c_str() + fit) ? 2 : 1;
      // Stops at the first character that does not fit: with room for 2 bytes, a one-byte
      // character followed by a two-byte one yields just the first.
      if (fit + n > room) break;
      fit += n;
    }
    piece.resize(size_t(fit));
  }
  if (piece.empty()) return false;
  text_.Edit().insert(size_t(std::clamp(position, 0, TextLength())), piece);
  return true;
}

bool GuiStringEdit::HasSelection() const {
  // The offsets are checked as well as the mode bit, since they can outlive the selection or the
  // text they were set for.
  return (editFlags_ & kSelectionMode) && selectionStart_ >= 0 && selectionStart_ < selectionEnd_ &&
         selectionEnd_ <= TextLength();
}

void GuiStringEdit::EnterCaretMode() {
  // Leaves the selection offsets as they are; clearing the mode bit is enough to make HasSelection
  // false.
  editFlags_ = uint16_t((editFlags_ & ~(kSelectionMode | kWholeSelected)) | kCaretMode);
}

// ---- key handling ----------------------------------------------------------

namespace {
std::string KeyBytes(int key, bool singleByte) {
  const SingleByteTextScope scope(singleByte);
  char buf[4];
  const int n = KeyToBytes(key, buf, int(sizeof buf));
  // A negative count becomes an empty string, which the callers take as a key that types nothing.
  return std::string(buf, size_t(std::max(n, 0)));
}
}  // namespace

bool GuiStringEdit::ReplaceSelection(int key) {
  const int start = selectionStart_;
  const int end = selectionEnd_;
  if (TypesKey(key)) {
    const std::string bytes = KeyBytes(key, SingleByteText());
    if (bytes.empty()) return false;
    // Measured as if the selection were already gone: with a limit of 10, a full field and 3 bytes
    // selected, a two-byte key makes 9 and is accepted. A refusal comes before Erase, so the
    // selected text survives it.
    if (maxLength_ > 0 && TextLength() - (end - start) + int(bytes.size()) > int(maxLength_)) return false;
    Erase(start, end);
    Insert(start, bytes, false);
    EnterCaretMode();
    PlaceCaret(start + int(bytes.size()));
    return true;
  }
  switch (key) {
    case kKeyDelete:
      Erase(start, end);
      EnterCaretMode();
      PlaceCaret(start);
      return true;
    case kKeyLeft:
    case kKeyHome:
      EnterCaretMode();
      firstVisible_ = 0;
      PlaceCaret(0);
      return true;
    case kKeyRight:
    case kKeyEnd:
      EnterCaretMode();
      PlaceCaret(TextLength());
      return true;
    default:
      return false;
  }
}

int GuiStringEdit::HandleKey(int key) {
  if (HasSelection()) return ReplaceSelection(key) ? 1 : 0;
  const int length = TextLength();
  if (TypesKey(key)) {
    if (maxLength_ > 0 && length >= int(maxLength_)) return 0;
    const std::string bytes = KeyBytes(key, SingleByteText());
    // The first test only catches a full field; this one also refuses a two-byte key when a single
    // byte is left, as 9 + 2 exceeds 10.
    if (bytes.empty() || (maxLength_ > 0 && length + int(bytes.size()) > int(maxLength_))) return 0;
    // Insert comes before PlaceCaret, which clamps to the current length and would otherwise stop
    // short when typing at the end.
    Insert(caret_, bytes, false);
    EnterCaretMode();
    PlaceCaret(caret_ + int(bytes.size()));
    return 1;
  }
  switch (key) {
    case kKeyBackspace:
      if (caret_ > 0) {
        // The start is looked up before erasing, while the character's bytes are still there to be
        // walked.
        const int start = CharStartBefore(caret_);
        Erase(start, caret_);
        PlaceCaret(start);
      }
      break;
    case kKeyDelete:
      Erase(caret_, caret_ + CharLengthAt(caret_));
      PlaceCaret(caret_);
      break;
    case kKeyHome:
      firstVisible_ = 0;
      PlaceCaret(0);
      break;
    case kKeyEnd:
      PlaceCaret(length);
      break;
    case kKeyLeft:
      PlaceCaret(CharStartBefore(caret_));
      break;
    case kKeyRight:
      PlaceCaret(caret_ + CharLengthAt(caret_));
      break;
    default:
      return 0;
  }
  // Reached by each key handled in the switch, even when it changed nothing, such as Backspace at
  // the start; the key then counts as used and is not passed on.
  EnterCaretMode();
  return 1;
}

// Shift with left or right: the selection grows or shrinks by one character
// at the caret's end.
bool GuiStringEdit::ExtendSelection(int key) {
  // Without a selection an empty range opens at the caret, and the end that coincides with the
  // caret then moves with it. From caret 3, in one-byte text, Shift+Right selects 3 to 4;
  // Shift+Left then brings the end back to 3, and the empty range returns the field to caret mode.
  if (!HasSelection()) selectionStart_ = selectionEnd_ = caret_;
  if (key == kKeyRight) {
    const int n = CharLengthAt(caret_);
    if (n == 0) return true;
    // In a new range both ends equal the caret; testing the end here and the start in the other
    // branch makes the range grow in the direction of the key.
    if (caret_ == selectionEnd_) {
      selectionEnd_ += n;
    } else {
      selectionStart_ += n;
    }
    PlaceCaret(caret_ + n);
  } else {
    if (caret_ == 0) return true;
    const int start = CharStartBefore(caret_);
    if (caret_ == selectionStart_) {
      selectionStart_ = start;
    } else {
      selectionEnd_ = start;
    }
    PlaceCaret(start);
  }
  if (selectionStart_ < selectionEnd_) {
    editFlags_ = uint16_t((editFlags_ & ~(kCaretMode | kWholeSelected)) | kSelectionMode);
  } else {
    selectionStart_ = selectionEnd_ = -1;
    EnterCaretMode();
  }
  return true;
}

void GuiStringEdit::SelectRange(int start, int end) {
  const int length = TextLength();
  // The end is exclusive, so 1 to 5 in a five-byte text selects its last four bytes. An empty or
  // outlying range drops the selection and ends the modes.
  if (start >= 0 && start < length && start < end && end <= length) {
    selectionStart_ = start;
    selectionEnd_ = end;
    editFlags_ = uint16_t((editFlags_ & ~kCaretMode) | kSelectionMode);
  } else {
    selectionStart_ = selectionEnd_ = -1;
    editFlags_ = 0;
  }
  Redraw();
}

void GuiStringEdit::SelectRangeByPointers(const char* p1, const char* p2) {
  const uintptr_t text = reinterpret_cast<uintptr_t>(text_.Get());
  const uintptr_t a = reinterpret_cast<uintptr_t>(p1);
  const uintptr_t b = reinterpret_cast<uintptr_t>(p2);
  const uintptr_t length = uintptr_t(TextLength());
  // The length test must precede length - 2, which would wrap round in unsigned arithmetic.
  // Pointers that fail leave the present selection untouched, unlike a bad range given to
  // SelectRange.
  if (!p1 || !p2 || a < text || a >= b || length < 2 || a > text + length - 2 || b > text + length - 1) return;
  // p2 points at the last selected byte, hence the + 1: offsets 1 and 2 become the range 1 to 3.
  SelectRange(int(a - text), int(b - text) + 1);
}

// ---- clipboard --------------------------------------------------------------

void GuiStringEdit::Copy() {
  GuiDesktop* desktop = Desktop();
  if (!desktop || !HasSelection()) return;
  desktop->SetClipboardText(std::string(text_.Get() + selectionStart_, size_t(selectionEnd_ - selectionStart_)));
}

void GuiStringEdit::Cut() {
  // Text the field does not own is left alone, as cutting would have to modify it.
  if (!HasSelection() || !text_.IsOwned()) return;
  Copy();
  const int start = selectionStart_;
  Erase(start, selectionEnd_);
  selectionStart_ = selectionEnd_ = -1;
  EnterCaretMode();
  PlaceCaret(start);
}

void GuiStringEdit::Paste() {
  GuiDesktop* desktop = Desktop();
  if (!desktop || !IsEditable()) return;
  // The selection goes first so that its bytes count as free room when Insert applies the maximum
  // length.
  if (HasSelection()) {
    const int start = selectionStart_;
    Erase(start, selectionEnd_);
    selectionStart_ = selectionEnd_ = -1;
    PlaceCaret(start);
  }
  // Taken after the selection is removed. A paste into an empty field puts the caret behind the
  // new text; otherwise the caret stays in front of it.
  const bool wasEmpty = TextLength() == 0;
  Insert(caret_, desktop->ClipboardText(), true);
  EnterCaretMode();
  PlaceCaret(wasEmpty ? TextLength() : caret_);
}

// ---- messages and drawing ---------------------------------------------------

int GuiStringEdit::Message(const GuiMessage& message) {
  switch (message.type) {
    case kMsgFocusGained:
      GuiWidget::Message(message);
      if (TextLength() == 0) {
        editFlags_ = kCaretMode;
        firstVisible_ = 0;
        PlaceCaret(0);
      } else {
        selectionStart_ = 0;
        selectionEnd_ = TextLength();
        editFlags_ = kSelectionMode | kWholeSelected;
        // Saved only for a field that has text; without a saved copy, ESC is not used here and
        // goes on to the base class.
        savedText_ = std::string(text_.Get());
      }
      Redraw();
      return 0;
    case kMsgFocusLost:
      // ENTER has already cleared the modes, so losing the focus right after it does not signal a
      // second time.
      if (editFlags_ & (kCaretMode | kSelectionMode)) SendSignal(kSignalEditDone);
      editFlags_ = 0;
      selectionStart_ = selectionEnd_ = -1;
      savedText_.reset();
      Redraw();
      return 0;
    case kMsgHide:
      // Clearing the flags below also keeps a later loss of focus from signalling the same edit
      // again.
      if (editFlags_ & kCaretMode) SendSignal(kSignalEditDone);
      editFlags_ = 0;
      return 0;
    case kMsgKeyDown:
      return KeyDown(message);
    case kMsgCut:
      Cut();
      Redraw();
      return 0;
    case kMsgCopy:
      Copy();
      return 0;
    case kMsgPaste:
      Paste();
      Redraw();
      return 0;
    default:
      return GuiWidget::Message(message);
  }
}

int GuiStringEdit::KeyDown(const GuiMessage& message) {
  const int key = message.parameter;
  if (IsTypedCharacter(message)) {
    // Only ever typed: never an editing, navigation or device key.
    if (IsEditable() && TypesKey(key) && HandleKey(key)) {
      Redraw();
      return 0;
    }
    return GuiWidget::Message(message);
  }
  if ((message.word & kModifierShift) && (key == kKeyLeft || key == kKeyRight)) {
    ExtendSelection(key);
    Redraw();
    return 0;
  }
  if (!IsEditable()) return GuiWidget::Message(message);
  // Comes before the ENTER and ESC cases, which see only keys that HandleKey did not use.
  if (HandleKey(key)) {
    Redraw();
    return 0;
  }
  if (key == kKeyEnter) {
    // With a selection and no caret mode, as just after gaining the focus, ENTER ends the mode
    // without a signal.
    if (editFlags_ & kCaretMode) SendSignal(kSignalEditDone);
    editFlags_ = 0;
    selectionStart_ = selectionEnd_ = -1;
    Redraw();
    return 0;
  }
  // The saved copy is kept, so ESC can restore it again until the focus is lost.
  if (key == kKeyEsc && savedText_) {
    const std::string saved = *savedText_;
    text_.Edit() = saved;
    firstVisible_ = 0;
    PlaceCaret(0);
    selectionStart_ = 0;
    selectionEnd_ = TextLength();
    editFlags_ = TextLength() > 0 ? uint16_t(kSelectionMode | kWholeSelected) : kCaretMode;
    Redraw();
    return 0;
  }
  return GuiWidget::Message(message);
}

void GuiStringEdit::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  GuiDisplay& display = scope.Display();
  display.FillRect(InnerRect(), colors_[kColorNormalBack]);
  DrawFrame();
  // Clipping to the client area keeps a long text off the frame, which is already painted.
  display.BeginDraw(scope.Clip().Intersect(client_));
  const char* text = text_.Get();
  const GuiFont* font = text_.Font();
  const int length = TextLength();
  const int first = std::clamp(firstVisible_, 0, length);
  const int x = client_.left + 1;
  const int y = client_.top;
  const GuiBrush normal{colors_[kColorNormalText], colors_[kColorNormalBack], 0};
  // A selection that lies wholly left of the view takes the plain branch. Otherwise the line is
  // painted in three pieces: before, inside and after the selection.
  if (HasSelection() && selectionEnd_ > first) {
    // A selection that begins left of the view is cut to its visible part: with first at 4 and a
    // selection of 2 to 7, bytes 4 to 6 are highlighted and the piece before is empty.
    const int a = std::max(selectionStart_, first);
    const int b = selectionEnd_;
    const int xa = x + WidthOf(first, a - first);
    const int xb = xa + WidthOf(a, b - a);
    PaintText(x, y, text + first, normal, font, a - first);
    display.FillRect(GuiRect(xa, y, xb - 1, y + FontHeight(font) - 1), colors_[kColorFocusBack]);
    PaintText(xa, y, text + a, GuiBrush{colors_[kColorFocusText], colors_[kColorFocusBack], 0}, font, b - a);
    PaintText(xb, y, text + b, normal, font);
  } else {
    PaintText(x, y, text + first, normal, font);
  }
  if (editFlags_ & kCaretMode) {
    // One pixel left of the next character's place: on the last column of
    // the one before it, which the caret marks and does not hide.
    const TextMarkPaint caret;
    display.Line(caretX_, client_.top, caretX_, client_.bottom, kColorBlue);
  }
  display.EndDraw();
  DrawChildren();
}

}  // namespace ostrel::gui
