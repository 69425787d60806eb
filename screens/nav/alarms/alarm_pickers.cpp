/*
 * Runs modal choice lists for the alarm settings and returns the chosen value. A static Run keeps
 * the result in a local int, gives the picker its address and calls RunPicker, which shows the
 * picker and waits for the modal run to end. Meanwhile Message turns ENTER or a cancel key into
 * CloseWith, which stores the choice before it posts the closing signal. The derived classes
 * supply the rows and the mapping from row id to value.
 */
#include "screens/nav/alarms/alarm_pickers.h"

#include <new>

#include "frame/device/alarms_distances.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_text_item.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

const gui::GuiRect kOnOffRect(23, 40, 208, 140);
constexpr uint16_t kListStyle = gui::kFrameThin | gui::kStyleWrapAround;               // 0x2002
constexpr uint16_t kRowStyle = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;  // 0x8041

// Arrow keys are not among these, so Message passes them on to the base class.
bool IsCancelKey(int key) {
  return key == gui::kKeyEsc || key == gui::kKeyPage || key == gui::kKeyMenu || key == gui::kKeyLog ||
         key == gui::kKeyClose || key == gui::kKeyMark;
}

}  // namespace

gui::GuiVerticalList* MakeAlarmChoiceList(const gui::GuiRect& client) {
  return new gui::GuiVerticalList(client, AlarmPicker::kListId, kListStyle);
}

void AddAlarmChoiceRow(gui::GuiVerticalList* list, const char* text, uint16_t id) {
  list->AddToEnd(new gui::GuiTextItem(0, 0, text, id, kRowStyle, ListRowFont()), false);
}

AlarmPicker::AlarmPicker(const gui::GuiRect& rect, const char* title, int* result)
    : TitledListScreen(rect, title, nullptr, false), result_(result) {
  // Preset, so that a picker which ends without passing through CloseWith still reports no choice.
  if (result_) *result_ = kNoChoice;
  list_ = MakeAlarmChoiceList(client_);
  Add(list_, false);
}

void AlarmPicker::AddRow(const char* text, uint16_t id) { AddAlarmChoiceRow(list_, text, id); }

void AlarmPicker::CloseWith(int choice, const gui::GuiMessage& key) {
  if (result_) *result_ = choice;
  // A further key handled while the signal is still queued can then no longer change the stored
  // choice.
  result_ = nullptr;  // written once
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) {
    // The copy keeps the key in the parameter; only type, target and source are replaced.
    gui::GuiMessage clicked = key;
    clicked.type = gui::SignalType(gui::kIdOk, gui::kSignalClicked);
    clicked.target = this;
    clicked.source = nullptr;
    queue->Push(clicked);
  }
}

int AlarmPicker::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    // Used by ENTER only when the list has no current row.
    highlighted_ = uint16_t(message.parameter);
    return 0;
  }
  // A typed character goes to the base class, so its parameter is never compared with the key
  // codes below.
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    if (message.parameter == gui::kKeyEnter) {
      const gui::GuiWidget* row = list_->Current();
      const uint16_t id = row ? row->Id() : highlighted_;
      // Id 0 means that there is neither a current row nor a reported one, since row ids start at
      // 1. It must not reach ChoiceOf: the on/off picker would turn it into 0, the value for
      // "Off".
      CloseWith(id != 0 ? ChoiceOf(id) : kNoChoice, message);
      return 0;
    }
    if (IsCancelKey(message.parameter)) {
      CloseWith(kNoChoice, message);
      return 0;
    }
  }
  return TitledListScreen::Message(message);
}

// The reference names the same int that the picker writes through its pointer, so it has to be
// read after RunModal. Without a desktop nothing takes the picker over, hence the delete.
int AlarmPicker::RunPicker(AlarmPicker* picker, const int& result) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!picker) return kNoChoice;
  if (!desktop) {
    delete picker;
    return kNoChoice;
  }
  desktop->Add(picker, true);
  picker->RunModal();
  return result;
}

AlarmDistancePicker::AlarmDistancePicker(const char* title, int set, int32_t current, int* result)
    : AlarmPicker(gui::kScreenRect, title, result) {
  int selected = 0;
  for (int i = 0; i < kAlarmDistanceChoices; ++i) {
    const AlarmDistanceChoice& row = FindAlarmDistanceInSet(set, i);
    // Adding 1 keeps id 0 free: choice 0 becomes id 1, and ChoiceOf subtracts it again. The
    // highlight goes by the position i, while the match with the stored value goes by the choice.
    AddRow(GetUiMessage(row.label), uint16_t(row.choice + 1));
    if (row.choice == current) selected = i;
  }
  List()->SetSelected(selected);
}

int AlarmDistancePicker::Run(const char* title, int set, int32_t current) {
  int result = kNoChoice;
  return RunPicker(new (std::nothrow) AlarmDistancePicker(title, set, current, &result), result);
}

AlarmOnOffPicker::AlarmOnOffPicker(const char* title, int current, int* result)
    : AlarmPicker(kOnOffRect, title, result) {
  AddRow(GetUiMessage(text::kOn), kOnRow);
  AddRow(GetUiMessage(text::kOff), kOffRow);
  // SetSelected takes a position and not a row id: 1 is the "Off" row. Any current value other
  // than 0 highlights "On".
  List()->SetSelected(current == 0 ? 1 : 0);
}

int AlarmOnOffPicker::Run(const char* title, int current) {
  int result = kNoChoice;
  return RunPicker(new (std::nothrow) AlarmOnOffPicker(title, current, &result), result);
}

}  // namespace ostrel
