// What the two waypoint forms (the mark screen and the edit screen) share:
// a titled screen (type 162) with the waypoint panel, "Save" and a second
// button ("Route" or "View"), the working record, the focus table of the
// keys, the entry windows (the icon chooser and the name and message
// entries) with their results, and the end of the Elevation and Location
// edits.
//
// Keys on the fields (the desktop's focus):
//   down  Icon > Name > Location > Elevation > Message > Save > Icon;
//         the second button > Icon
//   up    the other way round; the second button > Message
//   left, right  Save <> the second button, Name <> Icon
//   ENTER on Icon opens the icon chooser, on Name the name entry (8
//         characters), on Message the message entry (30 characters), on
//         Location the field's own entry.
// Every other key goes to BasicScreen (ESC closes the form, the device keys
// close it and go on to the window beneath).
//
// Results (MsgTextEntered, 16387, from the window the form opened last): the
// icon (the message's parameter), the name (an empty text keeps the name)
// or the message (an empty text clears it); then the focus goes on to the
// next field. An ended
// Elevation edit is read back ("Invalid$elevation" when it is not a height,
// the focus staying), an ended Location edit copies the position.
#pragma once
#include <cstdint>

#include "frame/texts/text_id.h"
#include "platform/gui/controls/gui_text_button.h"
#include "screens/waypoints/edit/waypoint_creation.h"
#include "screens/waypoints/edit/waypoint_panel.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

class TextEntryDialog;

// After a form stored a waypoint and ended: the window now on top takes the
// focus and hears MsgWaypointStored (16389) with the slot as payload word.
void TellWaypointStored(int slot);

class WaypointForm : public TitledScreen {
 public:
  enum Field { kIcon, kName, kLocation, kElevation, kMessage, kSave, kSecond, kFieldCount, kNoField = kFieldCount };
  static constexpr uint16_t kSaveId = 8;
  static constexpr uint16_t kSecondId = 9;

  int Message(const gui::GuiMessage& message) override;

  // Gives a field the input focus.
  void FocusField(Field field);
  // The field that holds the focus (or a part of it), else kNoField.
  Field FocusedField() const;
  gui::GuiWidget* FieldWidget(Field field) const;
  const NewWaypointRecord& Record() const { return record_; }
  WaypointPanel* Panel() const { return panel_; }

 protected:
  explicit WaypointForm(const char* title);

  // Builds the panel from the record with the message text shown, and adds
  // it.
  void BuildPanel(const char* message);
  // Where Save and the second button stand when the form has both.
  static constexpr gui::GuiRect kSaveRect{9, 284, 115, 314};
  static constexpr gui::GuiRect kSecondRect{123, 284, 230, 314};

  // Adds the two buttons at their rectangles (the second one when given
  // both a rectangle and a text).
  void AddButtons(const gui::GuiRect& save, std::optional<TextId> secondText, const gui::GuiRect* second);

  // Whether the second button exists and can take the focus.
  virtual bool SecondTakesFocus() const;
  virtual void SaveClicked() = 0;
  virtual void SecondClicked() = 0;
  // A key-down the focus table leaves to the screen.
  virtual int OtherKey(const gui::GuiMessage& message);
  // The message field shows the record's message, or "CREATE MESSAGE?" when
  // it is empty.
  void ShowMessageText();

  NewWaypointRecord record_{};
  WaypointPanel* panel_ = nullptr;
  gui::GuiTextButton* save_ = nullptr;
  gui::GuiTextButton* second_ = nullptr;

 private:
  enum Pending { kNothingPending, kIconPending, kNamePending, kMessagePending };

  bool MoveFocus(int key, Field from);
  void Enter(Field field);
  void OpenEntry(Pending pending, gui::GuiWidget* window, TextEntryDialog* dialog);
  void TakeEntryResult(const gui::GuiMessage& message);
  void EditEnded(const gui::GuiMessage& message);

  Pending pending_ = kNothingPending;
  // The text entry opened last; read only while its result is handled (it
  // is deleted after that message).
  TextEntryDialog* entryDialog_ = nullptr;
};

}  // namespace ostrel
