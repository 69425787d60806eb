/*
 * Runs the input side of the waypoint forms: keys move the focus or open an entry, and results
 * land in record_, which the derived screen stores. Enter opens a window through OpenEntry, which
 * notes in pending_ what is awaited; the later text-entered message leads Message to
 * TakeEntryResult, which updates record and panel and moves the focus on. Location and elevation
 * are edited inside the panel and end in EditEnded instead. The derived screen has to call
 * BuildPanel before the fields can be used, and supplies the actions of the two buttons.
 */
#include "screens/waypoints/edit/waypoint_form.h"

#include <cstring>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "navigation/format/unit_format_distance.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/edit/icon_chooser_screen.h"
#include "mapdb/config/icons/waypoint_icon_set.h"
#include "navigation/stores/waypoint_icon_table.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/screen_focus.h"
#include "frame/language/text_cut.h"
#include "ui/entry/text_entry_dialog.h"
#include "ui/base/widget_tree.h"

namespace ostrel {
namespace {

// Both limits fit the record with room for a NUL: 8 in 12 bytes, 30 in 32.
constexpr int kNameLength = 8;
constexpr int kMessageLength = 30;
constexpr uint16_t kButtonStyle = gui::kStyleEnabled;

}  // namespace

void TellWaypointStored(int slot) {
  FocusTopWindow();
  gui::GuiMessage stored(kMsgWaypointStored);
  stored.word = uintptr_t(slot);
  DeliverToTopWindow(stored);
}

WaypointForm::WaypointForm(const char* title) : TitledScreen(title, true) { type_ = kTypeWaypointForm; }

void WaypointForm::BuildPanel(const char* message) {
  panel_ = new WaypointPanel(record_.position, message, record_.name, record_.icon, true);
  Add(panel_, false);
}

void WaypointForm::AddButtons(const gui::GuiRect& save, std::optional<TextId> secondText, const gui::GuiRect* second) {
  // Unless both are given, second_ stays null; the focus and click code checks for that.
  if (second && secondText) {
    second_ = new gui::GuiTextButton(*second, GetUiMessage(*secondText), kSecondId, kButtonStyle);
    Add(second_, false);
  }
  save_ = new gui::GuiTextButton(save, GetUiMessage(text::kSave), kSaveId, kButtonStyle);
  Add(save_, false);
}

gui::GuiWidget* WaypointForm::FieldWidget(Field field) const {
  // Without a panel even the buttons give null, so FocusField does nothing on such a form.
  if (!panel_) return nullptr;
  switch (field) {
    case kIcon: return panel_->Icon();
    case kName: return panel_->Name();
    case kLocation: return panel_->Location();
    case kElevation: return panel_->Elevation();
    case kMessage: return panel_->MessageField();
    case kSave: return save_;
    case kSecond: return second_;
    default: return nullptr;
  }
}

WaypointForm::Field WaypointForm::FocusedField() const {
  const int f = FocusedFieldOf(kFieldCount, [this](int n) { return FieldWidget(Field(n)); });
  return f == kFieldCount ? kNoField : Field(f);
}

void WaypointForm::FocusField(Field field) {
  gui::GuiWidget* widget = FieldWidget(field);
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && widget) desktop->SetFocus(widget);
}

bool WaypointForm::SecondTakesFocus() const { return second_ && second_->AcceptsFocus(); }

void WaypointForm::ShowMessageText() {
  if (!panel_) return;
  TextPanel* field = panel_->MessageField();
  field->SetText(record_.message[0] ? record_.message : GetUiMessage(text::kCreateMessage));
  field->Redraw();
}

// The focus table; false when the key is not the table's on that field.
bool WaypointForm::MoveFocus(int key, Field from) {
  // Both tables are indexed in Field order. The last entry is the second button, so down from it
  // goes to Icon and up from it to Message.
  static constexpr Field kDown[kFieldCount] = {kName, kLocation, kElevation, kMessage, kSave, kIcon, kIcon};
  static constexpr Field kUp[kFieldCount] = {kSave, kIcon, kName, kLocation, kElevation, kMessage, kMessage};
  // kNoField equals kFieldCount, one past the last entry of both tables.
  if (from == kNoField) return false;
  switch (key) {
    case gui::kKeyDown: FocusField(kDown[from]); return true;
    case gui::kKeyUp: FocusField(kUp[from]); return true;
    case gui::kKeyLeft:
    case gui::kKeyRight:
      if (from == kName || from == kIcon) {
        FocusField(from == kName ? kIcon : kName);
        return true;
      }
      if (from == kSave) {
        // The key counts as used even when there is no second button to go to, so it does not
        // reach OtherKey.
        if (SecondTakesFocus()) FocusField(kSecond);
        return true;
      }
      if (from == kSecond) {
        FocusField(kSave);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void WaypointForm::OpenEntry(Pending pending, gui::GuiWidget* window, TextEntryDialog* dialog) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!window || !desktop) {
    // With no desktop to take the window it has to be deleted here. pending_ is set only past this
    // point, so a window that never opened awaits no result.
    delete window;
    return;
  }
  pending_ = pending;
  entryDialog_ = dialog;
  desktop->Add(window, true);
}

void WaypointForm::Enter(Field field) {
  switch (field) {
    case kIcon:
      OpenEntry(kIconPending, new IconChooserScreen(GetUiMessage(text::kIcon), record_.icon), nullptr);
      break;
    case kName: {
      auto* dialog = new TextEntryDialog(GetUiMessage(text::kName), kNameLength, record_.name, nullptr);
      OpenEntry(kNamePending, dialog, dialog);
      break;
    }
    case kMessage: {
      // hasMessage decides, not the text: the edit screen puts its prompt into record_.message,
      // and that must not be offered for editing.
      auto* dialog = new TextEntryDialog(GetUiMessage(text::kMessage), kMessageLength,
                                         record_.hasMessage ? record_.message : "", nullptr);
      OpenEntry(kMessagePending, dialog, dialog);
      break;
    }
    case kLocation:
      panel_->Location()->BeginEdit();
      record_.position.latitude = panel_->Location()->Latitude();
      record_.position.longitude = panel_->Location()->Longitude();
      break;
    default:
      break;
  }
}

void WaypointForm::TakeEntryResult(const gui::GuiMessage& message) {
  switch (pending_) {
    case kIconPending:
      // The chooser's result is in the message itself; entryDialog_ is null in this case.
      record_.icon = uint16_t(message.parameter);
      panel_->Icon()->SetBitmap(GetWaypointIconBitmap(record_.icon));
      panel_->Icon()->Redraw();
      FocusField(kName);
      break;
    case kNamePending: {
      const char* text = GetEntryFieldText(entryDialog_);
      if (text[0]) CopyCut(record_.name, sizeof record_.name, text, kNameLength);
      panel_->Name()->SetText(record_.name);
      panel_->Name()->Redraw();
      FocusField(kLocation);
      break;
    }
    case kMessagePending: {
      const char* text = GetEntryFieldText(entryDialog_);
      // Cleared first, so an empty entry leaves an empty message. hasMessage may stay 1 then,
      // which is why the store steps also test for an empty text.
      std::memset(record_.message, 0, sizeof record_.message);
      if (text[0]) {
        CopyCut(record_.message, sizeof record_.message, text, kMessageLength);
        record_.hasMessage = 1;
      }
      ShowMessageText();
      FocusField(kSave);
      break;
    }
    default:
      break;
  }
  // One result for each opened window: a further text-entered message is then not taken.
  pending_ = kNothingPending;
  entryDialog_ = nullptr;
}

void WaypointForm::EditEnded(const gui::GuiMessage& message) {
  if (!panel_ || message.parameter == gui::kKeyEsc) return;  // an edit left with ESC keeps its text
  if (message.source == panel_->Elevation()) {
    // A result of 0 means the text is no height; the focus goes back to the field so that the
    // entry can be corrected.
    if (ParseElevationEntry(record_.position.height, panel_->Elevation()->Text()) == 0) {
      ShowErrorBox(GetUiMessage(text::kWaypointInvalidElevation), this, kBoxUntilKey);
      FocusField(kElevation);
      return;
    }
    FocusField(kMessage);
  } else if (message.source == panel_->Location()) {
    record_.position.latitude = panel_->Location()->Latitude();
    record_.position.longitude = panel_->Location()->Longitude();
    FocusField(kElevation);
  }
}

int WaypointForm::OtherKey(const gui::GuiMessage& message) { return TitledScreen::Message(message); }

int WaypointForm::Message(const gui::GuiMessage& message) {
  if (message.type == kMsgTextEntered) {
    if (pending_ != kNothingPending) TakeEntryResult(message);
    return TitledScreen::Message(message);
  }
  if (message.type == kMsgFieldEdited) {
    EditEnded(message);
    return 0;
  }
  if (message.type == gui::SignalType(kSaveId, gui::kSignalClicked) && message.source == save_) {
    // Saving can end the form, as the edit screen's Save does, so no member is touched after this
    // call.
    SaveClicked();
    return 0;
  }
  if (message.type == gui::SignalType(kSecondId, gui::kSignalClicked) && second_ && message.source == second_) {
    SecondClicked();
    return 0;
  }
  if (message.type == gui::kMsgKeyDown) {
    // A key reaches the form only while no entry window is open: one that
    // was left with ESC sends no result, and its pointer is dropped here.
    pending_ = kNothingPending;
    entryDialog_ = nullptr;
  }
  // Typed characters pass by the focus table and go straight to the base screen.
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    const Field field = FocusedField();
    // The focus table has first call on a key, then ENTER on a field with an entry; what remains,
    // such as ENTER on Elevation, goes to OtherKey.
    if (MoveFocus(message.parameter, field)) return 0;
    if (gui::IsKeyPressed(message, gui::kKeyEnter) &&
        (field == kIcon || field == kName || field == kLocation || field == kMessage)) {
      Enter(field);
      return 0;
    }
    return OtherKey(message);
  }
  return TitledScreen::Message(message);
}

}  // namespace ostrel
