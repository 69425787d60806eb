// The full-screen dialog that asks for one line of free text.
//
// ENTER (or the clicked signal of an OK button, id 1002) closes the dialog and
// hands MsgTextEntered (16387, with the words of the key or click message)
// synchronously to the window then on top; that window reads the text
// through its pointer to the dialog (GetEntryFieldText), which is deleted
// only after the message that closed it. ESC that the edit field
// does not use closes the dialog and reports nothing.
//
// With an owner the layout has a note prompt under the edit field, which the
// creator fills in, and the field rises into the title's line: a dialog with
// a title opens without an owner.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_dialog.h"
#include "platform/gui/controls/gui_prompt.h"
#include "ui/entry/keyboard_edit_field.h"

namespace ostrel {

class TextEntryDialog : public gui::GuiDialog {
 public:
  static constexpr uint16_t kEditFieldId = 5;
  static constexpr int kMaxTextLength = 119;
  static constexpr int kTitleLength = 15;

  // maxLength is clamped to 0..119 (0: no limit). An initial text longer than
  // the limit is not shown.
  TextEntryDialog(const char* title, int maxLength, const char* initialText, gui::GuiWidget* owner);

  KeyboardEditField* EditField() const { return editField_; }
  const char* Text() const { return editField_->Text(); }
  gui::GuiPrompt* NotePrompt() const { return notePrompt_; }
  gui::GuiWidget* Owner() const { return owner_; }
  int MaxLength() const { return maxLength_; }

  int Message(const gui::GuiMessage& message) override;

 private:
  void FocusTheField();
  void Confirm(const gui::GuiMessage& trigger);

  KeyboardEditField* editField_ = nullptr;
  gui::GuiPrompt* notePrompt_ = nullptr;
  int16_t maxLength_;
  gui::GuiWidget* owner_;
};

// The text of the dialog's edit field; "" for no dialog or one without a
// field.
const char* GetEntryFieldText(const TextEntryDialog* dialog);

}  // namespace ostrel
