/*
 * Shows four alarm settings for editing and, below them, the active alarms as a list. An edit runs
 * a modal picker, writes the settings and has UpdateValueTexts read them back into the value
 * fields. The list works on copies of the shared alarm records, taken by Refresh under the global
 * data lock. A change message refreshes the list at once while the screen is active; otherwise it
 * sets refreshPending_, and the refresh waits for the focus to return. rememberedFocus_ may point
 * to a list row, so Refresh has to redirect it before that row is destroyed.
 */
#include "screens/nav/alarms/alarms_screen.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <vector>

#include "frame/base/critical_section.h"
#include "frame/device/alarms_distances.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "navigation/fix/position_fix.h"
#include "frame/time/unit_format_time.h"
#include "platform/gui/controls/gui_bitmap_prompt.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/alarms/alarm_pickers.h"
#include "screens/nav/alarms/alarm_window.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {


const gui::GuiRect kListRect(4, 194, 234, 314);
constexpr uint16_t kAlarmRowStyle = 0xA041;  // enabled, own text, left, no frame
constexpr uint16_t kLabelStyle = gui::kStyleOwnText | gui::kStyleTransparent | gui::kJustifyLeft;
constexpr uint16_t kValueStyle = 0x8048;  // enabled, left, sunk frame

struct RowPlace {
  gui::GuiRect icon;
  gui::GuiRect label;
  gui::GuiRect value;
};
// AddRow indexes this table by Value, so the order must follow that enumeration. Icons and value
// fields repeat every 30 pixels, with tops at 40, 70, 100 and 130.
constexpr RowPlace kRowPlaces[AlarmsScreen::kValueCount] = {
    {{4, 40, 32, 66}, {34, 42, 162, 66}, {164, 40, 232, 66}},
    {{4, 70, 32, 96}, {34, 71, 162, 96}, {164, 70, 232, 96}},
    {{4, 100, 32, 126}, {34, 101, 162, 126}, {164, 100, 232, 126}},
    {{4, 130, 32, 156}, {34, 131, 162, 156}, {164, 130, 232, 156}},
};

// The 11 x 11 icons: red symbols on white ('#' red).
using IconPattern = std::array<const char*, 11>;
// Each string needs eleven characters, because MakeIcon reads columns 0 to 10 of every row.
constexpr IconPattern kAnchorIcon = {"....###....", "....#.#....", "....###....", ".....#.....", "..#######..",
                                     ".....#.....", ".....#.....", "#....#....#", "##...#...##", ".##..#..##.",
                                     "..#######.."};
constexpr IconPattern kArrivalIcon = {"..#........", "..#####....", "..#######..", "..#####....", "..#........",
                                      "..#........", "..#........", "..#........", ".###.......", "#####......",
                                      "..........."};
constexpr IconPattern kXteIcon = {".....#.....", ".....#..#..", ".....#.###.", ".....##.#..", ".....#..#..",
                                  ".....#..#..", ".....#..#..", ".....#.#...", ".....##....", ".....#.....",
                                  ".....#....."};
constexpr IconPattern kGpsIcon = {"...........", "..#....#...", "...#..###..", "....####...", "...###.....",
                                  "..###......", ".#.#.......", "#...#......", "...........", "##.........",
                                  "..........."};

gui::GuiBitmap MakeIcon(const IconPattern& pattern) {
  gui::GuiBitmap icon(11, 11, gui::kColorWhite);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      // Pixels are stored row by row: the '#' at x 4, y 2 of the anchor pattern lands at index 2 *
      // 11 + 4 = 26.
      if (pattern[size_t(y)][x] == '#') icon.pixels[size_t(y * 11 + x)] = gui::kColorRed;
    }
  }
  return icon;
}

const gui::GuiBitmap* Icon(AlarmsScreen::Value value) {
  // Being static, the bitmaps are built once, on the first call, and the returned pointers stay
  // valid for the prompts that show them. The order must match Value, which is the index.
  static const std::array<gui::GuiBitmap, AlarmsScreen::kValueCount> icons = {
      MakeIcon(kAnchorIcon), MakeIcon(kArrivalIcon), MakeIcon(kXteIcon), MakeIcon(kGpsIcon)};
  return &icons[value];
}

// "TITLE  hh:mm" and the time's suffix.
std::string RowText(const AlarmRecord& alarm) {
  char title[kAlarmTitleSize];
  CopyCut(title, sizeof title, alarm.title, kAlarmTitleSize - 1);
  char fields[kTimeFieldsLength];
  // The fields have fixed places in one buffer, so each piece is taken with an explicit length of
  // 2. A title "ANCHOR" with hour "09" and minute "41" gives "ANCHOR  09:41", followed by the two
  // suffix characters.
  FormatDateTimeFields(alarm.week, double(alarm.time), fields);
  return std::string(title) + "  " + std::string(&fields[kTimeFieldHour], 2) + ":" +
         std::string(&fields[kTimeFieldMinute], 2) + std::string(&fields[kTimeFieldSuffix], 2);
}

// Metres and table row describe the same choice and have to change together. The row is what the
// value text and the picker's highlight are looked up by. Callers pass the settings named
// AlarmState for the metres.
void WriteDistance(Setting<float> metres, Setting<int32_t> row, int set, int choice) {
  WriteSetting(metres, FindAlarmDistanceInSet(set, choice).metres);
  WriteSetting(row, int32_t(choice));
}

}  // namespace

AlarmMessageList::AlarmMessageList(const gui::GuiRect& rect, uint16_t id)
    : GuiVerticalList(rect, id, gui::kFrameSunk) {}

// Reuses the existing row widgets where it can and changes only their text and id. The remembered
// focus comes in by reference, because it may point to a row that has to go.
void AlarmMessageList::Refresh(gui::GuiWidget*& rememberedFocus) {
  {
    // Only the copying happens under the lock; texts and widgets are made after its release.
    // Alarms beyond kCopies are left out.
    CriticalSectionGuard lock(GlobalDataLock());
    count_ = 0;
    for (const AlarmRecord* alarm = AlarmListHead(); alarm && count_ < kCopies; alarm = alarm->next)
      CopyAlarmRecord(copies_[count_++], *alarm);
  }
  // Links the copies to one another: with three of them, 0 leads to 1 and 1 to 2. The condition
  // also holds for a count of 0 or 1, when nothing is linked.
  for (int i = 0; i + 1 < count_; ++i) copies_[i].next = &copies_[i + 1];
  std::vector<std::string> texts;
  for (int i = 0; i < count_; ++i) texts.push_back(RowText(copies_[i]));
  // This row also guarantees that texts, and so kept, is never empty, which the calls of
  // kept.back() below rely on.
  if (texts.empty()) texts.emplace_back(GetUiMessage(text::kNoMessages));

  const std::vector<gui::GuiWidget*> rows = Rows();
  std::vector<gui::GuiWidget*> kept;
  for (size_t i = 0; i < texts.size(); ++i) {
    // A row of another type gives null here; a new text item is then added, and the old row ends
    // up among the leftovers.
    auto* row = i < rows.size() ? dynamic_cast<gui::GuiTextItem*>(rows[i]) : nullptr;
    if (row) {
      row->SetText(texts[i].c_str());
      // Ids are positions counted from 1, and ENTER hands them to AlarmCopy to find the record.
      row->SetId(uint16_t(i + 1));
    } else {
      row = new gui::GuiTextItem(0, 0, texts[i].c_str(), uint16_t(i + 1), kAlarmRowStyle, ListRowFont());
      AddToEnd(row, false);
    }
    kept.push_back(row);
  }
  std::vector<gui::GuiWidget*> leftover;
  // The rows are asked for again because some may have been added. Leftovers are gathered first
  // and destroyed later, so that no loop runs over rows while they are being removed.
  for (gui::GuiWidget* row : Rows()) {
    if (std::find(kept.begin(), kept.end(), row) == kept.end()) leftover.push_back(row);
  }
  bool rememberedGoes = false;
  bool currentGoes = false;
  for (gui::GuiWidget* row : leftover) {
    rememberedGoes = rememberedGoes || row == rememberedFocus;
    currentGoes = currentGoes || row == Current();
  }
  // The selection and the remembered focus move before any row is destroyed. When three alarms
  // shrink to one and the third was highlighted, the highlight goes to the one row that stays.
  if (rememberedGoes || currentGoes) SetSelected(kept.back());
  if (rememberedGoes) rememberedFocus = kept.back();
  for (gui::GuiWidget* row : leftover) row->Destroy();
  LayoutRows();
  UpdateScrollBars();
}

int AlarmMessageList::Message(const gui::GuiMessage& message) {
  if (message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return GuiVerticalList::Message(message);
  const int index = CurrentIndex();
  switch (message.parameter) {
    // Left and right are used up here without effect, so they do not reach the base class.
    case gui::kKeyLeft:
    case gui::kKeyRight:
      return 0;
    case gui::kKeyUp:
      // At the first row the key skips the list's own handling and goes to GuiWindow, so that the
      // focus can leave the list.
      if (index <= 0) return GuiWindow::Message(message);
      SelectPrevious();
      return 0;
    case gui::kKeyDown:
      // The first test matters for an empty list, where RowCount() - 1 is -1 and a negative index
      // would pass for the last row.
      if (index >= 0 && index >= RowCount() - 1) return GuiWindow::Message(message);
      SelectNext();
      return 0;
    case gui::kKeyEnter: {
      const gui::GuiWidget* row = Current();
      // The "no messages" row also has id 1, so count_ is what tells it from a real alarm. The
      // window copies what it needs, so a later refresh may overwrite this record.
      if (const AlarmRecord* alarm = row && count_ > 0 ? AlarmCopy(row->Id()) : nullptr)
        OpenScreen(new (std::nothrow) AlarmWindow(*alarm));
      return 0;
    }
    default:
      return GuiVerticalList::Message(message);
  }
}

AlarmsScreen::AlarmsScreen() : TitledScreen(GetUiMessage(text::kAlarms), false) {
  SetId(kAlarmsScreenId);
  // Needed before UpdateValueTexts, which looks up its labels in this set.
  set_ = SelectAlarmDistanceSet(ReadSetting(setting::DistanceUnits));
  AddRow(kAnchorValue, Icon(kAnchorValue), text::kAnchorLabel);
  AddRow(kArrivalValue, Icon(kArrivalValue), text::kArrivalLabel);
  AddRow(kXteValue, Icon(kXteValue), text::kXteLabel);
  AddRow(kGpsFixValue, Icon(kGpsFixValue), text::kGpsFixLabel);
  UpdateValueTexts();
  list_ = new AlarmMessageList(kListRect, kListId);
  AddToEnd(list_, false);  // behind the values: up from its first row reaches GPS Fix
  list_->SetScrollMode(gui::kScrollAutoVertical);
  // No focus is remembered yet; a null pointer matches no row, so Refresh leaves it alone.
  gui::GuiWidget* unused = nullptr;
  list_->Refresh(unused);
  list_->SetSelected(0);
  // The Anchor value receives the focus when the screen first gains it.
  rememberedFocus_ = values_[kAnchorValue];
}

void AlarmsScreen::AddRow(Value value, const gui::GuiBitmap* icon, TextId label) {
  const RowPlace& place = kRowPlaces[value];
  AddToEnd(new gui::GuiBitmapPrompt(place.icon, icon, 0, gui::kFrameNone | gui::kStyleTransparent), false);
  auto* text = new gui::GuiPrompt(place.label, GetUiMessage(label), 0, kLabelStyle, ListRowFont());
  text->SetColor(kColorNormalText, gui::kColorWhite);
  AddToEnd(text, false);
  // The text comes from a member buffer that lives as long as the screen. Only the value field
  // gets an id of its own and is kept in values_; icon and label have id 0.
  values_[value] = new gui::GuiPrompt(place.value, valueTexts_[value], uint16_t(kFirstValueId + value), kValueStyle,
                                      ListRowFont());
  AddToEnd(values_[value], false);
}

void AlarmsScreen::UpdateValueTexts() {
  // The loop uses v as the index, so the order has to be anchor, arrival, cross-track as in Value.
  // GPS Fix is handled apart, being a switch and not a row of the distance table.
  const int32_t rows[] = {ReadSetting(setting::AnchorAlarmDistance), ReadSetting(setting::ArrivalAlarmDistance),
                          ReadSetting(setting::XteAlarmDistance)};
  for (int v = kAnchorValue; v <= kXteValue; ++v)
    CopyCut(valueTexts_[v], kValueTextSize, GetUiMessage(FindAlarmDistanceInSet(set_, rows[v]).label),
            kValueTextSize - 1);
  CopyCut(valueTexts_[kGpsFixValue], kValueTextSize,
          GetUiMessage(ReadSetting(setting::GpsFixAlarmOn) != 0 ? text::kOn : text::kOff), kValueTextSize - 1);
  for (int v = 0; v < kValueCount; ++v) {
    if (values_[v]) values_[v]->SetText(valueTexts_[v]);
  }
}

void AlarmsScreen::RefreshList() {
  refreshPending_ = false;
  // Passed by reference, so that Refresh can point it to a row that remains.
  list_->Refresh(rememberedFocus_);
  list_->Redraw();
}

void AlarmsScreen::SetAnchor(int choice) {
  PositionFix fix{};
  FixHeader header{};
  // An anchor alarm needs a position to measure from. Without a fix the method returns before any
  // write, and the earlier anchor and distance stay as they were.
  if (!GetCurrentFix(fix, header)) {
    ShowErrorBox(GetUiMessage(text::kNeedPosition), this, kBoxUntilKey);
    return;
  }
  // The position is written before the distance, so the new distance does not stand beside the old
  // anchor.
  WriteSetting(setting::AnchorLatitude, float(fix.latitude));
  WriteSetting(setting::AnchorLongitude, float(fix.longitude));
  WriteDistance(setting::AnchorAlarmState, setting::AnchorAlarmDistance, set_, choice);
}

void AlarmsScreen::EnterOnValue(Value value) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  desktop->SetFocus(this);
  switch (value) {
    case kAnchorValue: {
      const int choice =
          AlarmDistancePicker::Run(GetUiMessage(text::kAnchor), set_, ReadSetting(setting::AnchorAlarmDistance));
      // A cancelled picker returns -1, so nothing is written. Choice 0 is a real one, the "Off"
      // row, and must pass the test.
      if (choice >= 0) SetAnchor(choice);
      break;
    }
    case kArrivalValue: {
      const int choice =
          AlarmDistancePicker::Run(GetUiMessage(text::kArrival), set_, ReadSetting(setting::ArrivalAlarmDistance));
      if (choice >= 0) WriteDistance(setting::ArrivalAlarmState, setting::ArrivalAlarmDistance, set_, choice);
      break;
    }
    case kXteValue: {
      const int choice =
          AlarmDistancePicker::Run(GetUiMessage(text::kXte), set_, ReadSetting(setting::XteAlarmDistance));
      if (choice >= 0) WriteDistance(setting::XteAlarmState, setting::XteAlarmDistance, set_, choice);
      break;
    }
    case kGpsFixValue: {
      const int choice = AlarmOnOffPicker::Run(GetUiMessage(text::kGps), ReadSetting(setting::GpsFixAlarmOn));
      if (choice >= 0) WriteSetting(setting::GpsFixAlarmOn, uint8_t(choice));
      break;
    }
    default:
      return;
  }
  // Reached after a cancelled picker too. The pending flag makes the next focus gain rebuild the
  // list, and the remembered value is where the focus then returns.
  rememberedFocus_ = values_[value];
  refreshPending_ = true;
  UpdateValueTexts();
  // The picker ran its own modal loop, so the field is checked for still being attached before it
  // gets the focus.
  if (values_[value]->IsAttached()) desktop->SetFocus(values_[value]);
  Invalidate(client_);
}

int AlarmsScreen::Message(const gui::GuiMessage& message) {
  if (message.type == kMsgAlarmListChanged) {
    if (active_) {
      RefreshList();
    } else {
      refreshPending_ = true;
    }
    return 0;
  }
  if (message.type == gui::kMsgFocusGained && message.target == this) {
    // The order counts: the base class handles the message first, then the refresh may redirect
    // rememberedFocus_ away from a row it destroys, and only then is the focus set.
    TitledScreen::Message(message);
    if (refreshPending_) RefreshList();
    gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
    if (desktop && rememberedFocus_ && rememberedFocus_->AcceptsFocus()) desktop->SetFocus(rememberedFocus_);
    active_ = true;
    return 0;
  }
  if (message.type == gui::kMsgFocusLost && message.target == this) {
    active_ = false;
    gui::GuiWidget* last = FocusChild();
    // For the list the row inside it is remembered, so the focus returns to the same alarm.
    // Without a focus child the earlier choice is kept.
    if (last == list_) last = list_->Current();
    if (last) rememberedFocus_ = last;
    return TitledScreen::Message(message);
  }
  if (gui::IsKeyPressed(message, gui::kKeyMenu)) {
    Destroy();
    // Everything is drawn again, so that the area this screen covered shows the windows beneath.
    if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->InvalidateAll();
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    const gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
    // The desktop's focus tells which value is to be edited. When it is on none of the four, the
    // key is used up without effect.
    for (int v = 0; v < kValueCount; ++v) {
      if (desktop && desktop->Focus() == values_[v]) {
        EnterOnValue(Value(v));
        break;
      }
    }
    return 0;
  }
  return TitledScreen::Message(message);
}

}  // namespace ostrel
