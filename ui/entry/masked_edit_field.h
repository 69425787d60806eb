// An entry field whose every text position is governed by one letter of an
// edit mask (see mask_letters.h). The text and the mask have the same length.
//
// Idle: keys go to the parent, so screens navigate with them; ENTER or a pen
// tap starts editing. Editing (soft input panel up): left and right move
// between editable positions, up and down cycle the character at the cursor,
// typed characters the position accepts replace it, '+' and '-' set a sign;
// ENTER keeps the text, ESC restores the text from before editing. Both post
// MsgFieldEdited (16385) to the parent with parameter 13 or 27 and the field
// as source. Focus loss hides the panel but leaves editing on.
//
// Leading zeros show while editing and become blanks when the edit ends. A
// field whose text is written with its leading zeros, as the pages show the
// value (times, dates, angles, grid coordinates, zero-padded numbers), keeps
// them instead (KeepLeadingZeros), so its value shows in one form before,
// during and after an edit.
#pragma once
#include <cstdint>
#include <string>

#include "ui/entry/field_string_edit.h"
#include "ui/entry/mask_letters.h"

namespace ostrel {

class MaskedEditField : public FieldStringEdit {
 public:
  // The mask is not copied: it must outlive the field.
  MaskedEditField(const gui::GuiRect& rect, const char* text, const char* mask, uint16_t id, uint16_t style,
                  uint16_t maxLength, const gui::GuiFont* font = nullptr);
  MaskedEditField(int x, int y, const char* text, const char* mask, uint16_t id, uint16_t style, uint16_t maxLength,
                  const gui::GuiFont* font);
  ~MaskedEditField() override;

  // Sets the text and the mask, puts the cursor on the first editable
  // position and ends editing.
  void SetTextAndMask(const char* text, const char* mask);
  void SetMask(const char* mask) { mask_ = mask ? mask : ""; }
  // The end of an edit leaves the leading zeros in place.
  void KeepLeadingZeros() { keepLeadingZeros_ = true; }
  void BeginEdit();

  const char* ShownText() const { return Text(); }
  const std::string& RestoreText() const { return restoreText_; }
  int Cursor() const { return cursor_; }
  bool IsEditing() const { return editing_; }

  int Message(const gui::GuiMessage& message) override;

 private:
  char LetterAt(int position) const;
  int EditableLength() const;
  int FirstEditableFrom(int start) const;
  int NextPosition() const;
  int PreviousPosition() const;
  int FieldWidthAt(int position) const;
  int FirstMonthPosition() const;
  void SelectCurrentField();
  void ShowText(const std::string& text);
  int EditingKey(const gui::GuiMessage& message);
  bool TypeCharacter(int key);
  void CycleAtCursor(bool forward);
  void Finish(const gui::GuiMessage& key);
  void FillLeadingZeros(std::string& text) const;
  void BlankLeadingZeros(std::string& text) const;

  const char* mask_ = "";
  std::string restoreText_;
  int cursor_ = 0;
  CycleRange range_;
  bool editing_ = false;
  bool keepLeadingZeros_ = false;
};

}  // namespace ostrel
