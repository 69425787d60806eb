/*
 * Builds a full-screen text dialog and turns its closing keys into one synchronous hand-over of
 * the text. The constructor creates the edit field and any prompts and adds them to the dialog,
 * and Message steers the focus to the field when the dialog is shown or focused. ESC ends in
 * Destroy alone, while ENTER or OK goes through Confirm, during which the receiving window can
 * still call GetEntryFieldText.
 */
#include "ui/entry/text_entry_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gui/core/gui_desktop.h"
#include "ui/screen/basic_screen.h"
#include "frame/language/text_cut.h"
#include "ui/base/text_entry_font.h"

namespace ostrel {

namespace {

constexpr uint16_t kDialogStyle = gui::kFrameRaised;
constexpr uint16_t kTitleStyle = 0x6081;  // centred, own copy, no background, no frame
constexpr uint16_t kFieldStyle = 0x8108;  // enabled, editable, 2-pixel frame
constexpr uint16_t kNoteStyle = 0x2448;   // left-aligned, own copy, 2-pixel frame
constexpr gui::GuiRect kTitleRect(6, 28, 233, 54);
constexpr gui::GuiRect kFieldRect(9, 57, 230, 81);
constexpr gui::GuiRect kFieldRectWithNote(9, 35, 230, 75);
constexpr gui::GuiRect kNoteRect(9, 77, 230, 97);
constexpr gui::MessageType kOkClicked = gui::SignalType(gui::kIdOk, gui::kSignalClicked);  // 16168

// An over-long text is dropped whole, not cut: with a limit of 5, a text of 6 characters gives an
// empty field. A limit of 0 lets any length through.
const char* FittingText(const char* text, int maxLength) {
  if (!text) return "";
  return maxLength > 0 && std::strlen(text) > size_t(maxLength) ? "" : text;
}

}  // namespace

TextEntryDialog::TextEntryDialog(const char* title, int maxLength, const char* initialText, gui::GuiWidget* owner)
    : gui::GuiDialog(gui::kScreenRect, nullptr, nullptr, kDialogStyle),
      maxLength_(int16_t(std::clamp(maxLength, 0, kMaxTextLength))),
      owner_(owner) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  if (title) {
    const std::string shown = CutText(title, kTitleLength);
    auto* prompt = new gui::GuiPrompt(kTitleRect, shown.c_str(), 0, kTitleStyle, nullptr);
    prompt->SetColor(kColorNormalText, gui::kColorWhite);
    prompt->SetColor(kColorNormalBack, gui::kColorDarkGray);
    AddToEnd(prompt, false);
  }
  // maxLength_ is used here, not the raw argument, so an argument of 200 limits both the initial
  // text and the field to 119.
  editField_ = new KeyboardEditField(owner ? kFieldRectWithNote : kFieldRect, FittingText(initialText, maxLength_),
                                     kEditFieldId, uint16_t(maxLength_), kFieldStyle);
  editField_->SetColor(kColorNormalText, gui::kColorBlue);
  editField_->SetFont(TextEntryFont());
  AddToEnd(editField_, false);
  if (owner) {
    notePrompt_ = new gui::GuiPrompt(kNoteRect, "", 0, kNoteStyle, TextEntryFont());
    notePrompt_->SetColor(kColorNormalText, gui::kColorBlue);
    AddToEnd(notePrompt_, false);
  }
}

void TextEntryDialog::FocusTheField() {
  gui::GuiWidget* field = Find(kEditFieldId, true);
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (field && desktop && field->AcceptsFocus() && desktop->Focus() != field) desktop->SetFocus(field);
}

// The window on top after this dialog left hears of the text at once, while
// the dialog (and its text) still exists.
void TextEntryDialog::Confirm(const gui::GuiMessage& trigger) {
  DeliverTextEntered(this, trigger);
}

int TextEntryDialog::Message(const gui::GuiMessage& message) {
  // Leaves out typed characters, so one whose code equals a key's number is not taken for ENTER or
  // ESC.
  const bool key = message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message);
  if (message.type == gui::kMsgShow || message.type == gui::kMsgFocusGained) {
    // The base class runs first so that the field has the last say on the focus.
    const int result = gui::GuiDialog::Message(message);
    FocusTheField();
    return result;
  }
  if (key && message.parameter == gui::kKeyEsc) {
    Destroy();
    return 0;
  }
  if ((key && message.parameter == gui::kKeyEnter) || message.type == kOkClicked) {
    Confirm(message);
    // The dialog has called Destroy on itself by now, so control leaves without reaching the base
    // class.
    return 0;
  }
  return gui::GuiDialog::Message(message);
}

const char* GetEntryFieldText(const TextEntryDialog* dialog) {
  if (!dialog || !dialog->EditField()) return "";
  const char* text = dialog->EditField()->Text();
  return text ? text : "";
}

}  // namespace ostrel
