/*
 * Runs a form that collects a position, elevation, time and date and turns them into the current
 * fix and the clock settings. BuildControls fills fix_, week_, dayStart_ and timeOfDay_ from the
 * current fix and the device clock and writes them into masked fields. Message sends the Down key
 * and ended edits to MoveDown, which parses the field being left and stores its value only when it
 * is valid; MoveUp moves without parsing. Done calls Apply, which works from the stored values and
 * not from the field texts, then informs the waiting window and destroys the screen.
 */
#include "screens/waypoints/edit/position_entry_screen.h"

#include <algorithm>
#include <cmath>

#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/device/device_clock.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "frame/window/tick_counter.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/ecef.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "frame/base/status_flags.h"
#include "frame/base/time_units.h"
#include "geodesy/entry/position_entry.h"
#include "geodesy/entry/value_entry_time.h"
#include "navigation/format/grid_defaults.h"
#include "geodesy/grids/grid_format.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_view_record.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/fix/initial_fix_record.h"
#include "navigation/format/unit_format_distance.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "frame/time/utc_time.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "screens/waypoints/edit/location_field.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/region/region_screen.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "frame/base/gps_time.h"
#include "geodesy/grids/grid_types.h"

namespace ostrel {
namespace {


constexpr uint16_t kFieldStyle = 0x8108;
constexpr uint16_t kFieldLength = 20;
constexpr int kScreenWidth = 239;
// Both tables are indexed by Control, so their order must follow the enum: Elevation has id 8,
// Time 7 and Date 6. The tops stop at Date because the button takes its place from kDoneRect.
constexpr uint16_t kControlIds[] = {3, 4, 8, 7, 6, 9};
constexpr int kControlTops[] = {52, 90, 130, 170, 210};
const gui::GuiRect kDoneRect(53, 270, 178, 304);
constexpr char kElevationWidthText[] = "000000";
constexpr int kElevationSpare = 18;

constexpr int32_t kLocalOffsetStep = kSecondsPerHour;
// The receiver's time bits that an entered time clears.
constexpr uint32_t kReceiverTimeBits = kStatusGpsTimeKnown | 0x0020;
constexpr float kEnteredDop = 1.0f;
constexpr uint8_t kEnteredFixMark = 100;  // the byte at offset 60 of an entered fix
constexpr int16_t kDatumNad27 = 1;
constexpr double kNad27West = -175.0 * kDegToRad;
constexpr double kNad27East = -50.0 * kDegToRad;

// Typed characters are ruled out first, so a character whose code equals that of a global key does
// not count as leaving.
bool IsLeaveKey(const gui::GuiMessage& message) {
  return message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message) &&
         (IsGlobalKey(message.parameter) || message.parameter == gui::kKeyEsc);
}

// Gives null for an empty slot as well as for a widget of another kind. SetupField relies on the
// first case to know that a field must still be made.
MaskedEditField* AsField(gui::GuiWidget* widget) { return dynamic_cast<MaskedEditField*>(widget); }

}  // namespace

// The manual flag is handed on as useCurrentFix: true starts from the current fix, false from the
// whole degrees given here. Without a desktop nothing is created.
void OpenPositionEntryScreen(int latitude, int longitude, bool manual, gui::GuiWidget* owner) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  desktop->Add(new PositionEntryScreen(latitude, longitude, manual, owner), true);
}

// The datum is read once, so ReadStartPosition and Apply convert with the same one even if the
// setting changes while the form is open. Both settings must be in place before BuildControls,
// which uses them.
PositionEntryScreen::PositionEntryScreen(int latitudeDegrees, int longitudeDegrees, bool useCurrentFix,
                                         gui::GuiWidget* notify)
    : TitledScreen(GetUiMessage(text::kPosition), false),
      latitudeDegrees_(int16_t(latitudeDegrees)),
      longitudeDegrees_(int16_t(longitudeDegrees)),
      useCurrentFix_(useCurrentFix),
      gridType_(ReadSetting(setting::PrimaryGridType)),
      datum_(ReadSetting(setting::PrimaryDatum)),
      notify_(notify) {
  BuildControls();
}

// The current fix in the display datum (height above the geoid), else the
// grid's default position; the caller's whole degrees when asked.
void PositionEntryScreen::ReadStartPosition() {
  // A result of 0 means there is no fix. The default position then comes with height 0, which
  // already counts as height above the geoid, so only the other branch subtracts the geoid height.
  FixHeader header{};
  if (GetCurrentFix(fix_, header) == 0) {
    GridDefaultRecord grid{};
    grid.position = fix_;
    GetGridDefaultPosition(gridType_, kPrimaryFormatSelector, grid);
    fix_.latitude = grid.position.latitude;
    fix_.longitude = grid.position.longitude;
    fix_.height = 0.0f;
    ConvertDatum(kWgs84ToDatum, datum_, 1, fix_.latitude, fix_.longitude);
  } else {
    ConvertDatum(kWgs84ToDatum, datum_, 1, fix_.latitude, fix_.longitude);
    fix_.height -= GeoidHeight(fix_.latitude, fix_.longitude);
  }
  // Only latitude and longitude are replaced, without a datum conversion; the height found above
  // stays.
  if (!useCurrentFix_) {
    fix_.latitude = latitudeDegrees_ * kDegToRad;
    fix_.longitude = longitudeDegrees_ * kDegToRad;
  }
}

// The device clock, in UTC or local time by the time format, split into
// the start of the day and the time of day.
void PositionEntryScreen::ReadClock() {
  double seconds = 0.0;
  if (ReadSetting(setting::TimeFormat) == kTimeFormatUtc) {
    GetSystemClockWeekSeconds(week_, seconds);
  } else {
    GetLocalClockAsGps(week_, seconds);
  }
  // Fractions of a second are dropped. For example, 180000 s into the week gives a time of day of
  // 7200 (02:00) and a day start of 172800, the start of the third day. A float holds such whole
  // seconds of a week exactly.
  const auto whole = static_cast<int32_t>(seconds);
  timeOfDay_ = whole % kSecondsPerDay;
  dayStart_ = static_cast<float>(whole - timeOfDay_);
}

// Makes the field on the first call and afterwards only replaces its text and mask, so
// BuildControls and ShowPosition can run again without adding a second widget.
void PositionEntryScreen::SetupField(Control control, const char* text, const char* mask, uint16_t id, int top) {
  auto* field = AsField(controls_[control]);
  if (!field) {
    field = new MaskedEditField(0, top, text, mask, id, kFieldStyle, kFieldLength, nullptr);
    // The lines, time and date are written as the pages show them, leading
    // zeros included ("016°00.000E", "02:25PM", "05 MAR 24"); the elevation
    // starts with its sign, before which nothing is blanked.
    field->KeepLeadingZeros();
    controls_[control] = field;
    AddToEnd(field, false);
  } else {
    field->SetTextAndMask(text, mask);
  }
  field->FitToText(kScreenWidth);
}

// The two position lines as the grid writes the position being built.
void PositionEntryScreen::ShowPosition() {
  uint16_t lines = 0;
  BuildGridEntryFields(fix_.latitude, fix_.longitude, text1_, text2_, mask1_, mask2_, lines, kEntryFormat1);
  SetupField(kLine1, text1_, mask1_, kControlIds[kLine1], kControlTops[kLine1]);
  SetupField(kLine2, text2_, mask2_, kControlIds[kLine2], kControlTops[kLine2]);
}

// Builds the controls, or refreshes the texts of those that exist.
void PositionEntryScreen::BuildControls() {
  ReadStartPosition();
  ReadClock();
  ShowPosition();
  FormatElevationEntry(fix_.height, elevationText_, elevationMask_);
  SetupField(kElevation, elevationText_, elevationMask_, kControlIds[kElevation], kControlTops[kElevation]);
  gui::GuiWidget* elevation = controls_[kElevation];
  // The elevation field is kept wide enough for six digits plus a margin, even when the present
  // text is shorter. With a least width of 100 the left edge is (239 - 100) / 2 = 69 and the right
  // edge 168; the limits keep both edges 2 pixels or more inside the screen width.
  const int least = gui::MeasureText(kElevationWidthText, AsField(elevation)->Font()) + kElevationSpare;
  const gui::GuiRect r = elevation->Rect();
  if (r.Width() < least) {
    const int left = std::max(2, (kScreenWidth - least) / 2);
    elevation->Resize(gui::GuiRect(left, r.top, std::min(kScreenWidth - 2, left + least - 1), r.bottom));
  }
  const int32_t seconds = static_cast<int32_t>(dayStart_) + timeOfDay_;
  FormatTimeEntry(timeText_, timeMask_, week_, seconds);
  SetupField(kTime, timeText_, timeMask_, kControlIds[kTime], kControlTops[kTime]);
  FormatDateEntry(week_, float(seconds), dateText_, dateMask_);
  SetupField(kDate, dateText_, dateMask_, kControlIds[kDate], kControlTops[kDate]);
  if (!controls_[kDone]) {
    controls_[kDone] = new gui::GuiTextButton(kDoneRect, GetUiMessage(text::kDone), kControlIds[kDone], gui::kStyleEnabled);
    AddToEnd(controls_[kDone], false);
  }
}

// The focused control comes first; the sender of the message is used only when the focus is on
// none of the six. When neither matches, the result is kControlCount, which MoveUp and MoveDown
// ignore.
PositionEntryScreen::Control PositionEntryScreen::FocusedControl(const gui::GuiMessage& message) const {
  const gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  const gui::GuiWidget* focus = desktop ? desktop->Focus() : nullptr;
  for (int c = 0; c < kControlCount; ++c)
    if (controls_[c] == focus) return Control(c);
  for (int c = 0; c < kControlCount; ++c)
    if (controls_[c] == message.source) return Control(c);
  return kControlCount;
}

// With begin set, the field also goes straight into editing, which carries the user from one entry
// to the next. For the button the cast gives null, so only the focus moves.
void PositionEntryScreen::Focus(Control control, bool begin) {
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->SetFocus(controls_[control]);
  if (MaskedEditField* field = AsField(controls_[control]); field && begin) field->BeginEdit();
}

void PositionEntryScreen::SetTitle(TextId message) {
  if (!caption_) return;
  caption_->SetText(GetUiMessage(message));
  caption_->Redraw();
}

void PositionEntryScreen::MoveUp(Control from) {
  switch (from) {
    case kLine1: Focus(kDone, false); break;
    case kLine2: Focus(kLine1, false); break;
    case kElevation: SetTitle(text::kPosition); Focus(kLine2, false); break;
    case kTime: SetTitle(text::kElevation); Focus(kElevation, false); break;
    case kDate: SetTitle(text::kTime); Focus(kTime, false); break;
    case kDone: SetTitle(text::kDate); Focus(kDate, false); break;
    default: break;
  }
}

// Line 2 done: the hemisphere for UTM, then both lines are read. A bad
// position starts the screen's entries again from the start position.
void PositionEntryScreen::EnterPosition(bool ended) {
  if (gridType_ == grid_type::kUtm && (ended || askHemisphere_)) AskUtmHemisphere();
  askHemisphere_ = false;
  const char* line1 = AsField(controls_[kLine1])->Text();
  const char* line2 = AsField(controls_[kLine2])->Text();
  // Parsing works on copies, so a text that is refused cannot leave fix_ half changed.
  double latitude = fix_.latitude;
  double longitude = fix_.longitude;
  if (ParseGridEntryFields(latitude, longitude, line1, line2, kEntryFormat1) == 0) {
    ShowErrorBox(GetUiMessage(text::kInvalidCoordinate), this, kBoxUntilKey);
    BuildControls();
    Focus(kLine1, ended);
    return;
  }
  fix_.latitude = latitude;
  fix_.longitude = longitude;
  // The position read back, as the grid writes it.
  ShowPosition();
  SetTitle(text::kElevation);
  Focus(kElevation, ended);
}

// The ended flag tells an ended edit from the Down key. It is passed on to Focus, so finishing one
// entry opens the next for typing, while Down only moves the focus. Both ways parse the field
// being left.
void PositionEntryScreen::MoveDown(Control from, bool ended) {
  switch (from) {
    case kLine1:
      if (ended && gridType_ == grid_type::kUtm) askHemisphere_ = true;
      Focus(kLine2, ended);
      break;
    case kLine2:
      EnterPosition(ended);
      break;
    case kElevation: {
      float height = fix_.height;
      if (ParseElevationEntry(height, AsField(controls_[kElevation])->Text()) == 0) {
        ShowErrorBox(GetUiMessage(text::kInvalidElevation), this, kBoxUntilKey);
        Focus(kElevation, ended);
        break;
      }
      fix_.height = height;
      SetTitle(text::kTime);
      Focus(kTime, ended);
      break;
    }
    case kTime: {
      uint32_t timeOfDay = 0;
      if (ParseTimeEntry(AsField(controls_[kTime])->Text(), timeOfDay) == 0) {
        ShowErrorBox(GetUiMessage(text::kInvalidTime), this, kBoxUntilKey);
        Focus(kTime, false);
        break;
      }
      // Only the time of day is replaced here, and only the week and day start under Date; Apply
      // adds the parts together. The two entries can therefore be corrected independently.
      timeOfDay_ = int32_t(timeOfDay);
      SetTitle(text::kDate);
      Focus(kDate, ended);
      break;
    }
    case kDate: {
      uint16_t week = 0;
      float dayStart = 0.0f;
      if (ParseDateEntry(week, dayStart, AsField(controls_[kDate])->Text()) == 0) {
        ShowErrorBox(GetUiMessage(text::kInvalidDate), this, kBoxUntilKey);
        Focus(kDate, false);
        break;
      }
      week_ = int16_t(week);
      dayStart_ = dayStart;
      Focus(kDone, false);
      break;
    }
    case kDone:
      SetTitle(text::kPosition);
      Focus(kLine1, false);
      break;
    default:
      break;
  }
}

bool PositionEntryScreen::Apply(bool forced) {
  const bool utc = ReadSetting(setting::TimeFormat) == kTimeFormatUtc;
  int16_t week = week_;
  double seconds = double(dayStart_) + timeOfDay_;
  // The entered time sets the clocks when GPS time is not yet known, or whenever the display is in
  // UTC. With known GPS time and a local display, it serves only to find the local offset.
  if ((StatusFlags().load() & kStatusGpsTimeKnown) == 0 || utc) {
    if (utc) {
      SetSystemClockFromWeekSeconds(week, seconds);
    } else {
      SetLocalClockFromGps(week, seconds);
      // The entered time is local here, so it goes through UTC before UtcToGps; in the UTC case it
      // needs only the last step.
      LocalToUtc(week, seconds);
    }
    UtcToGps(week, seconds);
    // The test uses the week as entered, not the converted one. It stands after the device clock
    // is set but before the GPS clock, so a refused call has already changed the device clock, and
    // the forced call sets it again.
    if (!forced && week_ == DefaultGpsWeek() + 1) return false;
    SetGpsClock(seconds, week);
    SetReceiverTimeReference(week, seconds, ReadTickCounter());
    WriteSetting(setting::InitAreaFlag, uint8_t{0});
    // One step under the fix lock, which guards 0x400 on the receiver side.
    SetStatusBitsUnderFixLock(0, kReceiverTimeBits);
  } else {
    // The entered date is not used in this branch; week and seconds for the fix come from the
    // running GPS clock.
    WriteSetting(setting::LocalTimeOffset, LocalOffsetFromEnteredTime(timeOfDay_, kLocalOffsetStep));
    int32_t whole = 0;
    GetGpsTime(week, whole);
    seconds = whole;
  }
  // The conversions below work on a copy, so fix_ stays in the display datum with its height above
  // the geoid, as the fields show it.
  PositionFix fix = fix_;
  fix.week = week;
  fix.secondsOfWeek = seconds;
  fix.pdop = fix.hdop = fix.vdop = kEnteredDop;
  fix.differential = 0;
  fix.positionError = 0;
  fix.simulated = kEnteredFixMark;
  ConvertDatum(kDatumToWgs84, datum_, 1, fix.latitude, fix.longitude);
  // This undoes the subtraction in ReadStartPosition. It must come before the ECEF conversion,
  // which needs the height above the ellipsoid.
  fix.height += GeoidHeight(fix.latitude, fix.longitude);
  EcefPoint ecef{};
  GeodeticToEcefWgs84(fix.latitude, fix.longitude, fix.height, ecef);
  const FixHeader header{ecef.x, ecef.y, ecef.z};
  SetInitialPosition(fix, header);
  PositionFix stored{};
  FixHeader storedHeader{};
  // The fix is read back after being set, so the initial fix record and the map view receive what
  // is now the current fix.
  GetCurrentFix(stored, storedHeader);
  SetInitialFixRecord(stored);
  SelectMapViewRecord(stored, kPositionViewRecord);
  RequestMapRefresh(kMapRefreshViewRecord);
  // The bounds are in radians with west negative: 45° N 100° W lies inside, 45° N 10° E does not.
  // Outside the box the secondary datum keeps its value.
  if (fix.latitude > 0.0 && fix.longitude > kNad27West && fix.longitude < kNad27East)
    WriteSetting(setting::SecondaryDatum, kDatumNad27);
  return true;
}

void PositionEntryScreen::Notify(int16_t parameter) {
  if (!notify_) return;  // at start-up nobody waits for the answer
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
    queue->Push(gui::GuiMessage(kMsgPositionDone, parameter, notify_, this));
}

void PositionEntryScreen::Done() {
  if (!Apply(false)) {
    // Yes keeps the form open and starts the Time entry; any other answer applies the entries with
    // the week check switched off.
    auto* question = new YesNoDialog(GetUiMessage(text::kDateTimeNotEntered), GetUiMessage(text::kWarning), this, 0);
    if (question->Run() == kAnswerYes) {
      SetTitle(text::kTime);
      Focus(kTime, true);
      return;
    }
    Apply(true);
  }
  Notify(1);
  Destroy();
}

int PositionEntryScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgFocusGained) {
    // The flag is cleared at once, so later focus gains only redraw. When the caller supplied
    // whole degrees, the first entry is Time, as a position is already there.
    if (firstFocus_) {
      firstFocus_ = false;
      if (!useCurrentFix_) {
        SetTitle(text::kTime);
        Focus(kTime, true);
      } else {
        Focus(kLine1, true);
      }
    } else {
      Invalidate();
    }
    return TitledScreen::Message(message);
  }
  if (gui::IsKeyPressed(message, gui::kKeyUp)) {
    MoveUp(FocusedControl(message));
    Invalidate();
    return 0;
  }
  const bool ended = message.type == kMsgFieldEdited;
  if (gui::IsKeyPressed(message, gui::kKeyDown) || (ended && message.parameter != gui::kKeyEsc)) {
    MoveDown(FocusedControl(message), ended);
    Invalidate();
    return 0;
  }
  // An edit left with ESC ends here: its text is not parsed and the focus does not move on.
  if (ended) return 0;
  // The waiting window is told first; the key then still goes on to TitledScreen below.
  if (IsLeaveKey(message)) Notify(0);
  if (message.type == gui::SignalType(kControlIds[kDone], gui::kSignalClicked)) {
    Done();
    return 0;
  }
  return TitledScreen::Message(message);
}

}  // namespace ostrel
