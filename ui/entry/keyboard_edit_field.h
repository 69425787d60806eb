// The string edit of free-text entry: while it is shown and focused the soft
// input panel is up (placed where it does not hide the field) and the
// keypad's characters stay characters (KeypadCharMode 1); losing the focus,
// hiding or deleting the field takes the panel down.
//
// Typing posts signal 9 (text changed) to the parent. ENTER goes on to the
// parent. ESC after typing first restores the text the field had when it
// gained the focus and selects it; an ESC the field does not use goes on to
// the parent.
#pragma once
#include <cstdint>

#include "platform/gui/controls/gui_string_edit.h"

namespace ostrel {

class KeyboardEditField : public gui::GuiStringEdit {
 public:
  KeyboardEditField(const gui::GuiRect& rect, const char* text, uint16_t id, uint16_t maxLength, uint16_t style);
  ~KeyboardEditField() override;

  // When set, a later focus gain puts the caret behind the text instead of
  // selecting it.
  void SetCaretToEndOnFocus(bool on) { caretToEndOnFocus_ = on; }
  // When set, a typed character first deletes the character under the caret.
  void SetOverwrite(bool on) { overwrite_ = on; }
  // Caret at the start, then forward over at most count bytes (whole
  // characters) of the text; the field is redrawn later.
  void MoveCursorTo(int8_t count);

  int Message(const gui::GuiMessage& message) override;

 private:
  int FocusGained(const gui::GuiMessage& message);
  int FocusLost(const gui::GuiMessage& message);
  int KeyDown(const gui::GuiMessage& message);
  int UnusedKey(const gui::GuiMessage& message);
  void Lower();

  bool caretToEndOnFocus_ = false;
  bool overwrite_ = false;
  bool panelRaised_ = false;
};

}  // namespace ostrel
