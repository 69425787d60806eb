/*
 * Lets the user change two stored alarm limits from a two-entry list. The list reports the
 * highlighted row by a select signal, Message keeps its id in highlighted_, and ENTER acts on that
 * remembered id without asking the list again. Arrival goes through the distance picker, PDOP
 * through a modal popup whose edit field reports the key that ended the edit. Both paths write a
 * setting only after a valid choice or number, so backing out changes nothing.
 */
#include "screens/nav/alarms/alarms_setup_screen.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "frame/device/alarms_distances.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/nav/alarms/alarm_pickers.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

const gui::GuiRect kPdopRect(34, 100, 205, 219);
constexpr uint16_t kPromptStyle = 0x6081;  // own text, transparent, centred, no frame
constexpr uint16_t kFieldStyle = 0xA188;   // enabled, own text, editable, centred, sunk frame
constexpr int kFieldHeight = 30;
constexpr char kPdopMask[] = "nn";
// Limit for a whole prompt text, range included.
constexpr size_t kPromptBytes = 63;

// "<word> (0 - 99)" and "<text>$(0 - 99)", the texts cut to fit.
std::string WithRange(TextId message, const char* separator) {
  char range[24];
  std::snprintf(range, sizeof range, "%s(%d - %d)", separator, 0, PdopEntryScreen::kLargestLimit);
  // The range is kept whole and only the translated text is cut: " (0 - 99)" takes 9 bytes, which
  // leaves 54 for the text.
  return CutText(GetUiMessage(message), kPromptBytes - std::string(range).size()) + range;
}

// The field's digits as a number; -1 when it holds no number (blanks only,
// or anything but blanks around the digits).
int ReadNumber(const char* text) {
  std::string digits;
  bool ended = false;
  for (const char* c = text; *c; ++c) {
    if (*c == ' ') {
      // A blank ends the number only once a digit has been read, so " 7 " gives 7 while "1 2"
      // gives -1.
      ended = ended || !digits.empty();
      continue;
    }
    // At most three digits are collected, which keeps std::stoi far from overflow; the caller
    // still has to check the range.
    if (*c < '0' || *c > '9' || ended || digits.size() >= 3) return -1;
    digits += *c;
  }
  return digits.empty() ? -1 : std::stoi(digits);
}

}  // namespace

AlarmsSetupScreen::AlarmsSetupScreen() : TitledListScreen(gui::kScreenRect, GetUiMessage(text::kAlarms), nullptr, false) {
  list_ = MakeAlarmChoiceList(client_);
  AddAlarmChoiceRow(list_, GetUiMessage(text::kArrival), kArrivalEntry);
  AddAlarmChoiceRow(list_, GetUiMessage(text::kAlarmPdop), kPdopEntry);
  // Has to agree with the initial value of highlighted_, so that ENTER opens the row that looks
  // selected.
  list_->SetSelected(0);
  Add(list_, false);
}

void AlarmsSetupScreen::EnterArrival() {
  const int set = SelectAlarmDistanceSet(ReadSetting(setting::DistanceUnits));
  const int choice =
      AlarmDistancePicker::Run(GetUiMessage(text::kArrival), set, ReadSetting(setting::ArrivalAlarmDistance));
  // Row ids start at 0, so only a negative result means that nothing was chosen.
  if (choice >= 0) {
    // A row id has a meaning only within its distance set, so the metres are looked up in the same
    // set the picker ran on.
    WriteSetting(setting::ArrivalAlarmState, FindAlarmDistanceInSet(set, choice).metres);
    WriteSetting(setting::ArrivalAlarmDistance, int32_t(choice));
    Destroy();
  }
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->InvalidateAll();
}

void AlarmsSetupScreen::EnterPdop() {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  auto* popup = new (std::nothrow) PdopEntryScreen(PdopEntryScreen::StoredLimit(), this);
  if (!popup) return;
  if (!desktop) {
    // Nothing has taken the popup over yet, so it is freed here.
    delete popup;
    return;
  }
  desktop->Add(popup, true);
  popup->RunModal();
}

int AlarmsSetupScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    // The parameter carries the row's id (2 or 3), not its index in the list.
    highlighted_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    if (highlighted_ == kArrivalEntry) EnterArrival();
    if (highlighted_ == kPdopEntry) EnterPdop();
    return 0;
  }
  return TitledListScreen::Message(message);
}

int PdopEntryScreen::StoredLimit() {
  const float limit = ReadSetting(setting::PdopAlarmLimit);
  // Tested first because NaN fails every comparison and would reach the cast; infinity therefore
  // gives 0 as well, not 99.
  if (!std::isfinite(limit) || limit < 0.0f) return 0;
  // The upper bound is checked before the cast, so int() never gets a float beyond its range: 42.9
  // gives 42 and 250 gives 99.
  return limit >= float(kLargestLimit) ? kLargestLimit : int(limit);
}

PdopEntryScreen::PdopEntryScreen(int limit, gui::GuiWidget* setupScreen)
    : TitledListScreen(kPdopRect, GetUiMessage(text::kAlarmPdop), nullptr, false), setupScreen_(setupScreen) {
  const gui::GuiRect c = client_;
  const int h = gui::FontHeight(DefaultTextFont());
  const std::string range = WithRange(text::kRange, " ");
  AddToEnd(new gui::GuiPrompt(c.left, c.top, range.c_str(), 0, kPromptStyle, DefaultTextFont()), false);
  std::string hint = CutText(GetUiMessage(text::k0MeansOff), kPromptBytes);
  AddToEnd(new gui::GuiPrompt(c.left, c.top + h, hint.c_str(), 0, kPromptStyle, DefaultTextFont()), false);
  char text[8];
  // A limit outside 0..99 is shown as 00, so the text always has the two digits the mask expects.
  std::snprintf(text, sizeof text, "%02d", limit < 0 || limit > kLargestLimit ? 0 : limit);
  field_ = new MaskedEditField(gui::GuiRect(c.left, c.top + 2 * h, c.right, c.top + 2 * h + kFieldHeight), text,
                               kPdopMask, kFieldId, kFieldStyle, 2, DefaultTextFont());
  Add(field_, false);
  field_->BeginEdit();
}

void PdopEntryScreen::Entered() {
  const int value = ReadNumber(field_->ShownText());
  // Turns down both the -1 of ReadNumber and three-digit results such as 100.
  if (value >= 0 && value <= kLargestLimit) {
    WriteSetting(setting::PdopAlarmLimit, float(value));
    CloseModal(gui::kIdOk);
    return;
  }
  const std::string text = WithRange(text::kEnterNumberInRange, "$");
  ShowMessageBox(text.c_str(), GetUiMessage(text::kError), this, kBoxUntilKey);
  // Editing resumes only if the field is still attached once the box call has returned.
  if (field_->IsAttached()) field_->BeginEdit();
}

int PdopEntryScreen::Message(const gui::GuiMessage& message) {
  // The edit field reports the end of an edit with the key that caused it; keys other than ENTER
  // and ESC are consumed without effect.
  if (message.type == kMsgFieldEdited) {
    if (message.parameter == gui::kKeyEnter) Entered();
    if (message.parameter == gui::kKeyEsc) CloseModal(gui::kIdCancel);
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
