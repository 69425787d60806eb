/*
 * Lets the user stop the simulator, start it on its own route, or start it on an entered heading
 * and speed. The list's select signal only records a row in kept_; ENTER runs Choose, which acts
 * at once for Off and Auto and swaps the list for a panel for User. There FieldEdited stores the
 * values in two globals, and OK starts. A start goes Destroy, AskToStart, Finish: the question
 * leaves its result in answer_, and Finish calls StartSimulation only on a yes, then sends the
 * page key to the window beneath.
 */
#include "screens/setup/simulate_screen.h"

#include <cmath>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/magnetic_variation.h"
#include "frame/base/status_flags.h"
#include "frame/base/time_units.h"
#include "geodesy/digits/digit_readers.h"
#include "geodesy/entry/value_entry.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "navigation/format/unit_format_bearing.h"
#include "frame/base/unit_format_number.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/guidance/simulator.h"
#include "navigation/track/track_logging.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "screens/setup/base/setting_list_page.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/region/region_screen.h"
#include "ui/base/screen_focus.h"
#include "ui/base/standard_fonts.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "screens/setup/base/setup_styles.h"

namespace ostrel {

float SimulatorUserCourse = kDefaultSimulatorCourse;
float SimulatorUserSpeed = kDefaultSimulatorSpeed;

namespace {

const gui::GuiRect kSimulateOkRect(81, 269, 174, 299);
constexpr uint16_t kSimulateListId = 1;
constexpr int kShortNotice = 3;
constexpr uint16_t kPromptStyle = 0x4041;
constexpr uint16_t kSimulateFieldStyle = 0x8101;
constexpr int kPromptX = 23;
constexpr int kPromptWidth = 104;
constexpr int kSimulateFieldX = 139;
constexpr int kSpeedY = 140;
constexpr int kHeadingY = 100;
// Must agree with the "03" width and the cut at text[3] in FormatSimulatorSpeed, since FieldEdited
// parses this many digits.
constexpr uint16_t kSpeedDigits = 3;
constexpr int16_t kSimulatorZoomLevel = 7;
// Values of the SimulatorMode setting, not row ids: Off is 0 here but row 4, Auto is 1 but row 3;
// only User is 2 in both.
constexpr int32_t kModeOff = 0;
constexpr int32_t kModeAuto = 1;
constexpr int32_t kModeUser = 2;
constexpr float kMaxUserSpeed = 999.9f;

const char kSpeedMask[] = "nnns";
const char kDegreesMask[] = "jnns";
const char kMilsMask[] = "gnnns";

// Reads the live status flag, because the setting only tells which mode was last chosen, not
// whether the simulator is running.
bool SimulatorRunning() { return (StatusFlags().load() & kStatusSimulation) != 0; }

// The user panel hands its fields' end of editing and the arrow keys that
// its widgets leave to the simulate screen, which moves the focus.
class SimulatorUserPanel : public TitledListScreen {
 public:
  explicit SimulatorUserPanel(gui::GuiWidget* owner) : TitledListScreen(gui::kScreenRect, "", owner, true) {}
  int Message(const gui::GuiMessage& message) override {
    // A typed character is kept out of the arrow test, so that a digit or letter is never taken
    // for a focus move.
    const bool arrow = message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message) &&
                       (message.parameter == gui::kKeyLeft || message.parameter == gui::kKeyRight ||
                        message.parameter == gui::kKeyUp || message.parameter == gui::kKeyDown);
    if ((arrow || message.type == kMsgFieldEdited) && Owner()) return Owner()->Message(message);
    return TitledListScreen::Message(message);
  }
};

}  // namespace

void FormatSimulatorSpeed(float speed, char* text) {
  const SpeedUnitRow& unit = CurrentSpeedUnits();
  // The factor turns metres into the unit's length, and adding 0.5 before the cast rounds to
  // nearest. In miles per hour 11.176 m/s gives 25.0, then 25.5, cut to 25 and shown as "025".
  const int16_t value = int16_t(speed * unit.factor * float(kSecondsPerHour) + 0.5f);
  FormatFixedShort(value, "03", text);
  text[3] = 0;
  AppendGlyph(text, unit.glyph[0]);
}

SimulateScreen::SimulateScreen() : TitledListScreen(gui::kScreenRect, GetUiMessage(text::kSimulate), nullptr, true) {
  list_ = MakeSettingList(client_, kSimulateListId);
  AddSettingRow(list_, text::kOff, kOff);
  AddSettingRow(list_, text::kAuto, kAuto);
  AddSettingRow(list_, text::kUser, kUser);
  list_->SetSelected(0);
  Add(list_, false);
  // Translates the stored mode into a row id, so that ENTER without moving the highlight acts on
  // the mode last chosen.
  switch (ReadSetting(setting::SimulatorMode)) {
    case kModeAuto: kept_ = kAuto; break;
    case kModeUser: kept_ = kUser; break;
    default: kept_ = kOff; break;  // also a value no row has: the top row
  }
  if (gui::GuiWidget* row = list_->Find(kept_)) list_->SetSelected(row);
  FixHeader header{};
  noPosition_ = GetCurrentFix(fix_, header) == 0;
  if (!noPosition_) {
    // Variation depends on the place, so it is worked out only with a fix and only for magnetic
    // north; otherwise it stays 0.
    northReference_ = ReadSetting(setting::NorthReference);
    if (northReference_ == kNorthMagnetic) variation_ = MagneticVariation(float(fix_.latitude), float(fix_.longitude));
  }
  // The course is kept in radians: a whole turn is out of range, as any
  // value that is not a number.
  if (!(SimulatorUserCourse >= 0.0f && SimulatorUserCourse < kTwoPiFloat) ||
      !(SimulatorUserSpeed >= 0.0f && SimulatorUserSpeed <= kMaxUserSpeed)) {
    SimulatorUserCourse = kDefaultSimulatorCourse;
    SimulatorUserSpeed = kDefaultSimulatorSpeed;
  }
  // Armed here and used up by the first focus gain without a position.
  warnOnce_ = true;
}

void SimulateScreen::BuildUserPanel() {
  // The texts are written before the fields are made from them. The heading is shown against the
  // chosen north reference, although the global course is kept in radians.
  FormatBearing(headingText_, variation_, SimulatorUserCourse, northReference_);
  FormatSimulatorSpeed(SimulatorUserSpeed, speedText_);
  Resize(gui::kScreenRect);
  // On failure panel_ stays null, which Choose tests before it adds the panel or touches the
  // fields.
  panel_ = new (std::nothrow) SimulatorUserPanel(this);
  if (!panel_) return;
  const gui::GuiFont* font = DefaultTextFont();
  const int lineHeight = gui::FontHeight(font);
  const bool mils = ReadSetting(setting::BearingUnit) == kBearingUnitMils;
  panel_->Add(new gui::GuiPrompt(gui::GuiRect(kPromptX, kSpeedY, kPromptX + kPromptWidth - 1, kSpeedY + lineHeight - 1),
                                 GetUiMessage(text::kSpeed), 0, kPromptStyle, font),
              false);
  speed_ = new MaskedEditField(kSimulateFieldX, kSpeedY, speedText_, kSpeedMask, kSpeedId, kSimulateFieldStyle, kSpeedDigits, font);
  // Speed and heading show their leading zeros ("005", "045"), before an
  // edit and after it.
  speed_->KeepLeadingZeros();
  panel_->Add(speed_, false);
  panel_->Add(new gui::GuiPrompt(gui::GuiRect(kPromptX, kHeadingY, kPromptX + kPromptWidth - 1,
                                              kHeadingY + lineHeight - 1),
                                 GetUiMessage(text::kHeading), 0, kPromptStyle, font),
              false);
  // The mask and the digit count must change together: mils need four digits, degrees three.
  heading_ = new MaskedEditField(kSimulateFieldX, kHeadingY, headingText_, mils ? kMilsMask : kDegreesMask, kHeadingId,
                                 kSimulateFieldStyle, uint16_t(mils ? 4 : 3), font);
  heading_->KeepLeadingZeros();
  panel_->Add(heading_, false);
  ok_ = new gui::GuiTextButton(kSimulateOkRect, GetUiMessage(text::kOk), kOkId, kSetupButtonStyle, ListRowFont());
  panel_->Add(ok_, false);
  if (Caption()) {
    Caption()->SetText(GetUiMessage(text::kUserSetup));
    Caption()->Redraw();
  }
}

void SimulateScreen::StartSimulation() {
  WriteSetting(setting::SimulatorMode, mode_);
  // Only User mode passes the entered values; Auto hands over zeros.
  const float speed = mode_ == kModeUser ? SimulatorUserSpeed : 0.0f;
  const float course = mode_ == kModeUser ? SimulatorUserCourse : 0.0f;
  // Tested before the route is created, so a simulator that is already running keeps its track
  // when it is started again.
  if (!SimulatorRunning()) track_log::ClearAndRedraw();
  // A result of 0 means no route was made. The last argument is false on this first try and true
  // once the user has agreed to go on. A dialog that could not be allocated counts as a no.
  if (CreateSimulatorRoute(uint8_t(mode_), speed, course, false) == 0) {
    auto* question = new (std::nothrow) YesNoDialog(GetUiMessage(text::kCouldNotCreateRoute), GetUiMessage(text::kWarning), nullptr, 0);
    if (!question || question->Run() != kAnswerYes) {
      answer_ = 0;
      return;
    }
    CreateSimulatorRoute(uint8_t(mode_), speed, course, true);
  }
  // An unchanged level skips the setting write, the zoom and the full refresh; the position view
  // is refreshed in either case.
  if (ReadSetting(setting::MapZoomLevel) != kSimulatorZoomLevel) {
    WriteSetting(setting::MapZoomLevel, kSimulatorZoomLevel);
    if (MapSet* set = CurrentMapSet()) set->ZoomToIndex(uint8_t(kSimulatorZoomLevel));
    RequestMapRefresh(kMapRefreshFull);
  }
  RequestMapRefresh(kMapRefreshPositionView);
  ShowMessageBox(GetUiMessage(text::kSimulateActivated), GetUiMessage(text::kInfo), nullptr, kShortNotice);
  answer_ = 0;
}

void SimulateScreen::CloseScreen() {
  Destroy();
  FocusTopWindow();
}

// Starting clears the track: asked first unless the simulator already runs.
void SimulateScreen::AskToStart() {
  // No question is needed here, as StartSimulation leaves the track alone while the simulator
  // runs. Otherwise answer_ takes the dialog's result, or 0 when the dialog could not be made,
  // which Finish treats as a refusal.
  if (SimulatorRunning()) {
    answer_ = kAnswerYes;
    return;
  }
  auto* question =
      new (std::nothrow) YesNoDialog(GetUiMessage(text::kSimulateWillClearTrack), GetUiMessage(text::kWarning), nullptr, 0);
  answer_ = question ? question->Run() : 0;
}

// The screen has gone: start when asked to, then the page key goes to the
// setup menu beneath, which closes and hands it on to the navigation page.
void SimulateScreen::Finish(const gui::GuiMessage& message) {
  // With no row kept, a further ENTER reaching this screen falls into Choose's default case and
  // does nothing. Members are still used after Destroy, so the object has to outlive that call.
  kept_ = 0;
  if (answer_ == kAnswerYes) StartSimulation();
  FocusTopWindow();
  // Copies the triggering message and turns it into a plain page key press; the focus is moved
  // first, so the window beneath is on top when the key arrives.
  gui::GuiMessage key = message;
  key.type = gui::kMsgKeyDown;
  key.parameter = gui::kKeyPage;
  key.word = 0;
  DeliverToTopWindow(key);
}

void SimulateScreen::Choose(const gui::GuiMessage& message) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  switch (kept_) {
    case kUser:
      mode_ = kModeUser;
      // The list gives way to the panel, and the pointer is cleared so that a second pass does not
      // destroy it again. kept_ stays at User, so another ENTER reuses the panel and only puts the
      // heading back into editing.
      if (list_) {
        list_->Destroy();
        list_ = nullptr;
      }
      if (!panel_) {
        BuildUserPanel();
        if (!panel_) return;
        Add(panel_, true);
      }
      if (desktop) desktop->SetFocus(heading_);
      heading_->BeginEdit();
      return;
    case kAuto:
      mode_ = kModeAuto;
      // Taken off the desktop before the question runs, so the warning does not appear over this
      // screen.
      if (desktop && Parent() == desktop) desktop->Remove(this, false);
      Destroy();
      AskToStart();
      Finish(message);
      return;
    case kOff:
      mode_ = kModeOff;
      // Keeps Finish from starting anything: Off shares only its closing part, the page key.
      answer_ = 0;
      WriteSetting(setting::SimulatorMode, kModeOff);
      Destroy();
      if (SimulatorRunning()) {
        StopSimulator();
        track_log::ClearAndRedraw();
        RequestMapRefresh(kMapRefreshPositionView);
        ShowMessageBox(GetUiMessage(text::kSimulateDeactivated), GetUiMessage(text::kInfo), nullptr, kShortNotice);
      }
      Finish(message);
      return;
    default:
      return;
  }
}

void SimulateScreen::FieldEdited() {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop || !panel_) return;
  const SpeedUnitRow& unit = CurrentSpeedUnits();
  // The focus tells which field has just ended its edit, so it must be read before it is moved on.
  if (desktop->Focus() == speed_) {
    const uint32_t number = ParseDecimalDigits(speed_->ShownText(), kSpeedDigits);
    // Reverses FormatSimulatorSpeed: "025" in miles per hour becomes 25 / factor / 3600, about
    // 11.176 m/s.
    SimulatorUserSpeed = float(number) / unit.factor / float(kSecondsPerHour);
    desktop->SetFocus(ok_);
    return;
  }
  if (desktop->Focus() != heading_) return;
  // Parsed into a copy, so a refused heading leaves the stored course untouched and the focus
  // returns to the field.
  float course = SimulatorUserCourse;
  if (ParseBearingEntry(variation_, heading_->ShownText(), course) == 0) {
    ShowErrorBox(GetUiMessage(text::kHeadingInvalid), this, kBoxUntilKey);
    desktop->SetFocus(heading_);
    return;
  }
  SimulatorUserCourse = course;
  desktop->SetFocus(speed_);
  speed_->BeginEdit();
}

// Down and right go heading, speed, OK; up and left the other way.
bool SimulateScreen::CycleFocus(int key) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop || !panel_) return false;
  gui::GuiWidget* ring[3] = {heading_, speed_, ok_};
  // Two steps forward in a ring of three equal one step back: from speed (1), up gives (1 + 2) % 3
  // = 0, the heading, and down gives 2, OK. Both ends wrap.
  const int step = key == gui::kKeyDown || key == gui::kKeyRight ? 1 : 2;
  for (int i = 0; i < 3; ++i) {
    if (desktop->Focus() != ring[i]) continue;
    desktop->SetFocus(ring[(i + step) % 3]);
    return true;
  }
  // The focus is on none of the three, so the key goes on to the base class.
  return false;
}

int SimulateScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgFocusGained && noPosition_ && warnOnce_) {
    // Cleared before the box opens, so that the focus coming back from it or from the region
    // screen does not warn again.
    warnOnce_ = false;
    ShowMessageBox(GetUiMessage(text::kInitialPositionNeeded), GetUiMessage(text::kWarning), this, kBoxUntilKey);
    OpenScreen(new (std::nothrow) RegionScreen(this));
    return 0;
  }
  if (message.type == kMsgPositionDone) {
    FixHeader header{};
    // The reported success is not enough: a fix must also be readable now, or the screen closes.
    if (message.parameter == 0 || GetCurrentFix(fix_, header) == 0) {
      CloseScreen();
      return 0;
    }
    noPosition_ = false;
    Invalidate();
    Redraw();
    return 0;
  }
  if (message.type == gui::SignalType(kSimulateListId, gui::kSignalSelect)) {
    kept_ = uint8_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Choose(message);
    return 0;
  }
  if (message.type == gui::SignalType(kOkId, gui::kSignalClicked)) {
    // mode_ still holds the User mode that Choose set when it opened the panel.
    Destroy();
    AskToStart();
    Finish(message);
    return 0;
  }
  if (message.type == kMsgFieldEdited) {
    FieldEdited();
    return 0;
  }
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message) &&
      (message.parameter == gui::kKeyLeft || message.parameter == gui::kKeyRight ||
       message.parameter == gui::kKeyUp || message.parameter == gui::kKeyDown) &&
      CycleFocus(message.parameter)) {
    return 0;
  }
  if (message.type == kMsgListCancelled) {
    CloseScreen();
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
