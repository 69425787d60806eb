// A one-line text field (kit type 22), double-byte aware: the caret, the
// selection, deleting and scrolling always move over whole characters.
//
// Style bit 0x100 makes the field editable: it takes the focus, keeps an own
// copy of its text and sends signal 10 (edit finished); without it the field
// takes no focus, ignores keys and sends nothing. Style 0x2000 also keeps a
// copy. States: idle; caret mode (typing inserts at the caret); selection
// mode (the range is highlighted and the next character replaces it).
//
// Focus gained: an empty field enters caret mode at the start; a field with
// text selects all of it and saves a copy (restored by ESC). Focus lost (and
// hide in caret mode) sends signal 10 when a mode was on and ends the modes.
// ENTER that no key handling used sends signal 10 in caret mode and ends the
// modes. Messages 32, 33 and 34 cut, copy and paste through the desktop's
// clipboard; typing and pasting stop at the maximum length (0: no limit) and
// never leave half a character.
//
// Colours: 0 background, 1 selection background, 2 text, 3 selected text;
// the caret is a blue line.
#pragma once
#include <optional>
#include <string>

#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiStringEdit : public GuiWidget {
 public:
  static constexpr uint16_t kCaretMode = 0x1;
  static constexpr uint16_t kSelectionMode = 0x2;
  static constexpr uint16_t kWholeSelected = 0x4;

  GuiStringEdit(const GuiRect& rect, const char* text, uint16_t id = 0,
                uint16_t style = kStyleEnabled | kStyleEditable | kFrameSunk, uint16_t maxLength = 0);

  void SetText(const char* text);  // caret, selection and view back to the start
  const char* Text() const { return text_.Get(); }
  int TextLength() const;
  void SetFont(const GuiFont* font) { text_.SetFont(font); }
  const GuiFont* Font() const { return text_.Font(); }
  void SetMaxLength(uint16_t maxLength) { maxLength_ = maxLength; }
  uint16_t MaxLength() const { return maxLength_; }
  bool IsEditable() const { return (style_ & kStyleEditable) != 0; }
  void SetStyle(uint16_t style) override;
  void InitClient() override;

  // The editing keys; 1 when the key was used (the field is then to be redrawn).
  int HandleKey(int key);
  // IsTypingKey as this field sees it: a field marked for single-byte text
  // (GuiWidget::SetSingleByteText) types single bytes in every language.
  bool TypesKey(int key) const;
  void SelectRange(int start, int end);
  // Selects from p1 up to and including p2 (two pointers into the text).
  void SelectRangeByPointers(const char* p1, const char* p2);
  int SelectionStart() const { return selectionStart_; }
  int SelectionEnd() const { return selectionEnd_; }
  int Caret() const { return caret_; }
  int FirstVisible() const { return firstVisible_; }
  int CaretX() const { return caretX_; }
  uint16_t EditFlags() const { return editFlags_; }
  void SetEditFlags(uint16_t flags) { editFlags_ = flags; }
  const char* SavedText() const { return savedText_ ? savedText_->c_str() : nullptr; }

  int Message(const GuiMessage& message) override;
  void Draw() override;

 protected:
  int CharLengthAt(int position) const;
  int CharStartBefore(int position) const;
  int WidthOf(int from, int count) const;
  void PlaceCaret(int position);  // the caret at a byte index, the view scrolled to show it
  void Erase(int start, int end);
  bool Insert(int position, const std::string& bytes, bool limited);
  bool ReplaceSelection(int key);
  bool ExtendSelection(int key);
  int KeyDown(const GuiMessage& message);
  void EnterCaretMode();
  void Cut();
  void Copy();
  void Paste();
  bool HasSelection() const;

  GuiTextPart text_;
  std::optional<std::string> savedText_;
  int caret_ = 0;
  int selectionStart_ = -1;
  int selectionEnd_ = -1;
  int firstVisible_ = 0;
  uint16_t maxLength_;
  int caretX_ = 0;
  int caretY_ = 0;
  uint16_t editFlags_ = 0;
};

// A key that types a character: a double-byte key, or a code below 256 that
// is a letter, digit, punctuation mark or blank.
bool IsTypingKey(int key);

}  // namespace ostrel::gui
