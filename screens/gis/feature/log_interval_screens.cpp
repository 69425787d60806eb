/*
 * Leads the user through up to three popups, each opening the next and handing it values through
 * its constructor. The settings are the state they share: the type popup stores the interval type
 * before it opens the menu, and the later popups read it back to decide which interval to write.
 * In the two list popups selected_ follows the selection signals and is refreshed from the list
 * when ENTER arrives. The value popup works through its edit field instead, whose closing message
 * leads either to a stored value or to another round of editing.
 */
#include "screens/gis/feature/log_interval_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frame/language/message_format.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "gis/job/logging_settings.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

const gui::GuiRect kTypeRect(34, 120, 205, 183);
const gui::GuiRect kMenuRect(34, 70, 205, 213);
const gui::GuiRect kValueRect(34, 100, 205, 199);

// The menu keeps a pointer to the array it is given and does not copy the values, so these tables
// must outlive it, as constants at namespace scope do. Their values lie within the limits below.
constexpr int16_t kTimePresets[LogIntervalMenuScreen::kPresetCount] = {1, 2, 5, 10, 15, 20};
constexpr int16_t kDistancePresets[LogIntervalMenuScreen::kPresetCount] = {1, 5, 10, 20, 50, 100};
constexpr int32_t kLeastInterval = 1;
constexpr int32_t kMostTimeInterval = 20;
constexpr int32_t kMostDistanceInterval = 100;
// The length of a mask also sets the number of digits in the field and the zero padding: two
// digits hold the limit of 20, three the limit of 100.
constexpr const char* kTimeMask = "nn";
constexpr const char* kDistanceMask = "nnn";

constexpr int kIntervalFieldLeft = 23;
constexpr int kIntervalFieldRight = 69;
constexpr int kIntervalFieldHeight = 24;
constexpr int kUnitGap = 5;
constexpr size_t kUnitTextBytes = 19;

// The row ENTER acts on: the list's current row, even while its selection
// signal is still queued behind the key.
int CurrentRow(gui::GuiVerticalList* list, int selected) {
  gui::GuiWidget* current = list->Current();
  // With no current row, the id from the last selection signal is used.
  return current ? current->Id() : selected;
}

}  // namespace

const char* DistanceUnitName(int32_t distanceUnits) {
  switch (distanceUnits) {
    // Two values share the same name, so the unit value cannot be worked out from the text.
    case 0:
    case 3:
      return GetUiMessage(text::kYards);
    case 1:
      return GetUiMessage(text::kFeet);
    case 2:
      return GetUiMessage(text::kMeters);
    case 4:
      return GetUiMessage(text::kSrvFeet);
    default:
      return "";
  }
}

// ---- type --------------------------------------------------------------------

LogIntervalTypeScreen::LogIntervalTypeScreen()
    : TitledListScreen(kTypeRect, GetUiMessage(text::kLogIntervalType), nullptr, false) {
  SetCloseOnFocusLoss(1);
  const uint8_t type = ReadSetting(setting::LogIntervalType);
  // Kept as a member because the text is needed later, when ENTER opens the distance menu.
  unitName_ = CutText(DistanceUnitName(ReadSetting(setting::DistanceUnits)), kUnitTextBytes);
  list_ = NewGisList(client_, kListId);
  AddGisListRow(list_, kByTimeRow, GetUiMessage(text::kByTime));
  AddGisListRow(list_, kByDistanceRow, GetUiMessage(text::kByDistance));
  // Any stored type other than by distance highlights the time row. Taking the returned id keeps
  // selected_ in step with the highlight.
  selected_ = SelectGisListRow(list_, type == kLogByDistance ? kByDistanceRow : kByTimeRow);
  Add(list_, false);
}

int LogIntervalTypeScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalOf(message, kListId, gui::kSignalSelect)) {
    // The row id is kept as it is, without the shift to an index that the feature lists make.
    selected_ = message.parameter;
    return 0;
  }
  if (!gui::IsKeyPressed(message, gui::kKeyEnter)) return TitledListScreen::Message(message);
  selected_ = CurrentRow(list_, selected_);
  if (selected_ == kByTimeRow) {
    // The type has to be stored before the menu opens, because the menu reads it back when a row
    // is chosen.
    WriteSetting(setting::LogIntervalType, uint8_t{kLogByTime});
    OpenScreen(new LogIntervalMenuScreen(kTimePresets, LogIntervalMenuScreen::kPresetCount, GetUiMessage(text::kSeconds),
                                         ReadSetting(setting::LogTimeInterval)));
  } else if (selected_ == kByDistanceRow) {
    WriteSetting(setting::LogIntervalType, uint8_t{kLogByDistance});
    OpenScreen(new LogIntervalMenuScreen(kDistancePresets, LogIntervalMenuScreen::kPresetCount, unitName_.c_str(),
                                         ReadSetting(setting::LogDistanceInterval)));
  }
  return 0;
}

// ---- menu --------------------------------------------------------------------

LogIntervalMenuScreen::LogIntervalMenuScreen(const int16_t* presets, int count, const char* unitText, int16_t current)
    : TitledListScreen(kMenuRect, GetUiMessage(text::kLogIntervalMenu), nullptr, false),
      presets_(presets),
      count_(std::clamp(count, 0, kPresetCount)),
      unit_(CutText(unitText ? unitText : "", kUnitTextBytes)) {
  SetCloseOnFocusLoss(1);
  list_ = NewGisList(client_, kListId);
  // Presets take the rows from 2 on and "Other" follows them: six presets fill rows 2 to 7 and
  // "Other" is row 8. Starting from "Other" leaves it highlighted when the current value matches
  // no preset.
  selected_ = OtherRow();
  for (int i = 0; i < count_; ++i) {
    char text[40];
    FormatText(text, "%d %s", {int(presets_[i]), unit_.c_str()});
    AddGisListRow(list_, uint16_t(i + 2), text);
    // The second test lets only the first match count. A current time of 10 is at index 3 and so
    // selects row 5.
    if (presets_[i] == current && selected_ == OtherRow()) selected_ = i + 2;
  }
  AddGisListRow(list_, uint16_t(OtherRow()), GetUiMessage(text::kOther));
  list_->SetScrollMode(gui::kScrollAutoVertical);
  // The rows must all be in the list by now, since an id that is not found falls back to the first
  // row.
  selected_ = SelectGisListRow(list_, selected_);
  Add(list_, false);
}

void LogIntervalMenuScreen::Choose() {
  // The type decides which setting is written and which limits the value popup gets. A stored type
  // that is neither of the two changes no setting and opens nothing.
  const uint8_t type = ReadSetting(setting::LogIntervalType);
  const int row = selected_;
  const std::string unit = unit_;
  Destroy();
  if (row >= 2 && row < OtherRow()) {
    // Undoes the shift by two made when the rows were added: row 5 is index 3, which is 10 in the
    // time table and 20 in the distance table.
    const int16_t value = presets_[row - 2];
    if (type == kLogByTime) WriteSetting(setting::LogTimeInterval, value);
    if (type == kLogByDistance) WriteSetting(setting::LogDistanceInterval, value);
  } else if (row == OtherRow()) {
    if (type == kLogByDistance) {
      // Limits, mask and unit text are chosen together, as the mask must have room for the upper
      // limit. The stored value may lie outside the limits; the value popup clamps it.
      OpenScreen(new LogIntervalValueScreen(ReadSetting(setting::LogDistanceInterval), kLeastInterval,
                                            kMostDistanceInterval, kDistanceMask, unit.c_str()));
    } else if (type == kLogByTime) {
      OpenScreen(new LogIntervalValueScreen(ReadSetting(setting::LogTimeInterval), kLeastInterval, kMostTimeInterval,
                                            kTimeMask, GetUiMessage(text::kSeconds)));
    }
  }
}

int LogIntervalMenuScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalOf(message, kListId, gui::kSignalSelect)) {
    selected_ = message.parameter;
    return 0;
  }
  if (!gui::IsKeyPressed(message, gui::kKeyEnter)) return TitledListScreen::Message(message);
  // Reads the list again before Choose, which works from selected_ alone.
  selected_ = CurrentRow(list_, selected_);
  Choose();
  return 0;
}

// ---- value -------------------------------------------------------------------

LogIntervalValueScreen::LogIntervalValueScreen(int16_t current, int32_t minimum, int32_t maximum, const char* mask,
                                               const char* unitText)
    : TitledListScreen(kValueRect, GetUiMessage(text::kLogIntervalValue), nullptr, false),
      minimum_(minimum),
      maximum_(maximum),
      mask_(mask ? mask : "nn") {
  SetCloseOnFocusLoss(1);
  char line[64];
  FormatText(line, "%s (%d - %d)", {GetUiMessage(text::kRange), minimum_, maximum_});
  gui::GuiRect below;
  // The heading line comes first because it reports the area left below it, from which the field
  // and the unit are placed.
  range_ = AddHeadingLine(this, line, &below);

  // A stored value outside the range (the settings come from outside)
  // would not fit the mask: it shows as the nearest limit.
  const int32_t shown = std::clamp<int32_t>(current, minimum_, maximum_);
  char text[16];
  // The width comes from the mask: 5 shows as "05" with "nn" and as "005" with "nnn".
  std::snprintf(text, sizeof text, "%0*d", int(mask_.size()), int(shown));
  const int top = below.top;
  const gui::GuiRect fieldRect(below.left + kIntervalFieldLeft, top, below.left + kIntervalFieldRight,
                               top + kIntervalFieldHeight - 1);
  field_ = new MaskedEditField(fieldRect, text, mask_.c_str(), kFieldId, kGisFieldStyle, uint16_t(mask_.size()),
                               DefaultTextFont());
  // The value keeps its leading zeros ("07") when an edit ends.
  field_->KeepLeadingZeros();
  Add(field_, false);
  // The cut text is a temporary that ends with this statement. The line style makes the prompt
  // keep its own copy, so it must not be replaced by a style without that flag.
  auto* unit = new gui::GuiPrompt(fieldRect.right + kUnitGap, top, CutText(unitText ? unitText : "", kUnitTextBytes).c_str(),
                                  0, kGisLineStyle);
  unit->SetColor(kColorNormalText, gui::kColorWhite);
  AddToEnd(unit, false);
  // Editing starts as soon as the popup is built. Its end comes back as kMsgFieldEdited, which
  // Message hands to EditFinished with the key that ended it.
  field_->BeginEdit();
}

void LogIntervalValueScreen::EditFinished(int key) {
  // ESC leaves without reading the field, so the stored interval stays as it was. Any other
  // closing key goes on to the range test.
  if (key == gui::kKeyEsc) {
    Destroy();
    return;
  }
  // Leading zeros do not matter, as atoi reads decimal: "07" gives 7. A text without digits gives
  // 0, which is below the minimum of 1 that the menu passes.
  const int32_t n = std::atoi(field_->Text());
  if (n >= minimum_ && n <= maximum_) {
    const uint8_t type = ReadSetting(setting::LogIntervalType);
    // The range test comes first, and with the limits the menu passes the value is at most 100, so
    // the cast to int16_t loses nothing.
    if (type == kLogByTime) WriteSetting(setting::LogTimeInterval, int16_t(n));
    if (type == kLogByDistance) WriteSetting(setting::LogDistanceInterval, int16_t(n));
    Destroy();
    return;
  }
  char text[96];
  FormatText(text, "%s$(%d - %d)", {GetUiMessage(text::kEnterNumberInRange), minimum_, maximum_});
  // The box takes the focus: the popup must not close for it.
  SetCloseOnFocusLoss(0);
  ShowMessageBox(text, GetUiMessage(text::kRangeError), this, kBoxUntilKey);
  // Closing on focus loss is switched on again only after the box call has returned. Editing then
  // resumes, so the popup stays until a value fits, ESC is pressed or the focus goes elsewhere.
  SetCloseOnFocusLoss(1);
  field_->BeginEdit();
}

int LogIntervalValueScreen::Message(const gui::GuiMessage& message) {
  // The field reports the end of an edit as a message of its own, so this handler does not look at
  // ENTER or ESC itself.
  if (message.type == kMsgFieldEdited) {
    EditFinished(message.parameter);
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
