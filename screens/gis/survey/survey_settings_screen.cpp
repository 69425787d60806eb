/*
 * Edits the survey's settings in one form and writes most of them when OK is pressed. The
 * constructor fills the fields from the settings, the shared Survey() state and, if there is one,
 * the destination waypoint. Choices and edits change members, and ChooseMode and ChooseInitMode
 * add or remove the fields that depend on them. Lists and text entries open as separate windows:
 * OpenEntry notes what is awaited and TakeResult collects it when the text-entered message
 * arrives. Confirm then writes the settings, updates the state the survey screen reads and may
 * store a waypoint for the site.
 */
#include "screens/gis/survey/survey_settings_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/base/critical_section.h"
#include "frame/base/unit_lengths.h"
#include "frame/language/message_format.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "frame/texts/text_ids.h"
#include "gis/raw/raw_recording.h"
#include "gis/survey/control_points.h"
#include "screens/common/screen_messages.h"
#include "screens/gis/survey/point_list_screen.h"
#include "screens/gis/survey/site_description_chooser.h"
#include "screens/gis/survey/survey_file_error.h"
#include "gis/survey/site_descriptions.h"
#include "gis/survey/survey_state.h"
#include "navigation/fix/position_fix.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_kit_bitmaps.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/waypoints/edit/waypoint_creation.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/program_messages.h"
#include "ui/screen/short_caption.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/entry/text_entry_dialog.h"
#include "ui/base/widget_tree.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "screens/gis/survey/survey_styles.h"

namespace ostrel {
namespace {

// The chooser texts, in the order of the screen's text slots.
constexpr TextId kChoiceTexts[] = {
    text::kStatic, text::kStopAndGo, text::kKinematic,  // survey mode 0..2
    text::kSlant, text::kVertical,  // height type 3..4
    text::kMeters, text::kUsFeet, text::kIntFeet,  // units 5..7
    text::k1Sec, text::k2Sec, text::k5Sec, text::k10Sec,  // interval 8..14
    text::k15Sec, text::k20Sec, text::k30Sec,
    text::kNone, text::kBar, text::kKnown};  // init mode 15..17
// Each slot is the index of a group's first text in kChoiceTexts, and so in texts_. Inserting or
// moving a text there means changing these numbers too.
constexpr int kModeSlot = 0;
constexpr int kHeightTypeSlot = 3;
constexpr int kUnitsSlot = 5;
constexpr int kIntervalSlot = 8;
constexpr int kInitSlot = 15;
// The value tables run parallel to the texts of their group: in the units group Meters stands for
// 3, US feet for 2 and international feet for 1.
constexpr uint16_t kModeValues[] = {kSurveyStatic, kSurveyStopAndGo, kSurveyKinematic};
constexpr uint16_t kHeightTypeValues[] = {1, 2};
constexpr uint16_t kUnitValues[] = {3, 2, 1};
constexpr uint16_t kIntervalValues[] = {1, 2, 5, 10, 15, 20, 30};

// The largest height that "%6.3f" prints in six characters, the length of the entry's mask.
constexpr double kHighestAntenna = 99.999;

constexpr uint16_t kIconControlPoint = 105;
constexpr uint16_t kIconSite = 88;
// Site IDs are cut to this length wherever they are copied, so buffers for them need at least one
// character more.
constexpr size_t kSiteIdChars = 4;
constexpr size_t kDescriptionChars = 20;
// A description that reads exactly like this is saved as an empty one.
constexpr char kNullDescription[] = "(null)";

const gui::GuiRect kSiteIdRect(2, 44, 116, 68);
const gui::GuiRect kModeRect(118, 44, 236, 68);
const gui::GuiRect kDescriptionRect(2, 88, 219, 112);
const gui::GuiRect kChooserRect(220, 89, 236, 112);
const gui::GuiRect kAntennaRect(2, 132, 116, 156);
const gui::GuiRect kUnitsRect(118, 132, 236, 156);
const gui::GuiRect kHeightTypeRect(2, 176, 116, 200);
const gui::GuiRect kIntervalRect(118, 176, 236, 200);
const gui::GuiRect kInitRect(2, 220, 116, 244);
const gui::GuiRect kTimeOnSiteRect(118, 220, 236, 244);
const gui::GuiRect kOkRect(69, 271, 170, 299);
constexpr int kCheckBoxX = 6;
constexpr int kCheckBoxY = 252;
constexpr int kCheckBoxWidth = 150;

constexpr uint16_t kSettingDisplayStyle = gui::kStyleEnabled | gui::kFrameThin | gui::kJustifyLeft;
constexpr uint16_t kChooserStyle = gui::kStyleEnabled | gui::kFrameThin | gui::kJustifyLeft;
constexpr uint16_t kEntryStyle = gui::kStyleEnabled | gui::kFrameThin | gui::kJustifyLeft;
constexpr char kAntennaMask[] = "nnsnnn";
constexpr char kTimeOnSiteMask[] = "nnnn.";

bool IsMovingSite(const char* siteId) { return std::strcmp(siteId, kMovingSiteId) == 0; }

// The text as the store keeps it: blank-padded, without terminator; the
// first n characters, trailing blanks dropped.
std::string StoredText(const char* text, size_t room, size_t n) {
  // The length is bounded by both the buffer and n, since a stored text that fills its room has no
  // terminator.
  std::string s(text, strnlen(text, std::min(room, n)));
  // For a text of blanks only, the search returns npos, and npos + 1 is 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The name (first 4 characters) and message (first 20) of the destination
// waypoint; false when there is none.
bool DestinationWaypoint(std::string& name, std::string& message) {
  // Held across all three reads so that ID, name and message belong to the same waypoint.
  CriticalSectionGuard lock(GlobalDataLock());
  const int id = GetDestinationWaypoint();
  char stored[kWaypointNameLength];
  if (id < 0 || WaypointStore::GetName(id, stored) == 0) return false;
  name = StoredText(stored, sizeof stored, kSiteIdChars);
  char text[kWaypointMessageLength];
  message = WaypointMessageStore::Get(id, text) != 0 ? StoredText(text, sizeof text, kDescriptionChars) : "";
  return true;
}

void CopySiteId(char (&to)[16], const char* from) { CopyCut(to, sizeof to, from, kSiteIdChars); }

// Factor from stored metres to the unit shown. The two feet differ by about two parts in a
// million, and any other unit counts as metres.
double AntennaFactor(int unit) {
  return unit == kAntennaUnitIntFeet ? kFeetPerMetre : unit == kAntennaUnitUsFeet ? kSurveyFeetPerMetre : 1.0;
}

}  // namespace

// Repairs recording interval and time on site settings that are out of range, then loads both
// times on site into the shared state. The screen calls it only while no survey is running, as it
// may also reset the mode and the site ID.
void InitSurveyState() {
  SurveyState& state = Survey();
  const int interval = ReadSetting(setting::SurveyRecordInterval);
  if (interval == 0 || interval > kSurveyLongestInterval) {
    WriteSetting(setting::SurveyRecordInterval, static_cast<uint8_t>(kSurveyDefaultInterval));
  }
  if (ReadSetting(setting::SurveyTimeSetting) <= 0) {
    WriteSetting(setting::SurveyTimeSetting, static_cast<int16_t>(kSurveyDefaultTimeOnSite));
  }
  // The ordinary time comes first because it is the fallback for the Bar time.
  state.occupationSeconds = BoundedTimeOnSite(ReadSetting(setting::SurveyTimeSetting), kSurveyDefaultTimeOnSite);
  state.barOccupationSeconds = BoundedTimeOnSite(ReadSetting(setting::SurveyTimeLimit), state.occupationSeconds);
  // Taken before the site ID setting may be replaced by the moving site below, so the last real ID
  // is kept.
  SetSurveySiteIdField(state.lastSiteId, ReadSettingText(setting::SurveySiteId).c_str());
  const int16_t mode = ReadSetting(setting::SurveyModeSetting);
  // Any mode other than kinematic or stop-and-go, an unknown number included, becomes static with
  // the moving site as its ID. Once a static site has been confirmed, that ID is left alone.
  if (mode != kSurveyKinematic && mode != kSurveyStopAndGo && !state.staticSiteConfirmed) {
    WriteSetting(setting::SurveyModeSetting, kSurveyStatic);
    WriteSettingText(setting::SurveySiteId, kMovingSiteId);
    state.staticSiteConfirmed = true;
  }
  StatusFlags().fetch_or(kStatusSurveyInitialised);
}

// Digits alone are padded on the left: "7" becomes "0007". Other texts are cut or filled to four
// characters, put in capitals, and characters that are not allowed are replaced: "a-1" becomes
// "A010", or "A-1-" in static mode. An empty text counts as digits and gives "0000", so the caller
// tests for empty input itself.
std::string NormaliseSiteId(const char* text, int16_t surveyMode) {
  const std::string typed = text ? text : "";
  if (std::all_of(typed.begin(), typed.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
    char digits[16];
    // At most 4 characters are typed; a longer run of digits is cut first.
    std::snprintf(digits, sizeof digits, "%04d", std::atoi(typed.substr(0, kSiteIdChars).c_str()));
    return digits;
  }
  const char fill = surveyMode == kSurveyStatic ? '-' : '0';
  std::string id = typed.substr(0, kSiteIdChars);
  id.resize(kSiteIdChars, fill);
  for (char& c : id) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool kept = c == '?' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!kept) c = fill;
  }
  return id;
}

SurveySettingsScreen::SurveySettingsScreen() : GuiDecoratedWindow(gui::kScreenRect, 0, gui::kFrameNone) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  // Must come first: the choosers' rows hold pointers into texts_.
  for (size_t i = 0; i < std::size(kChoiceTexts); ++i) texts_[i] = GetUiMessage(kChoiceTexts[i]);
  Add(new ShortCaption(GetUiMessage(text::kSurveySettings), nullptr, CaptionBar::kStyleClose), false);
  SurveyState& state = Survey();

  if (!state.running) InitSurveyState();
  const int16_t storedInit = ReadSetting(setting::SurveyControlSetting);
  // An init mode that is not a known value is reset in the settings before SurveyInitModeNow reads
  // it.
  if (!IsSurveyInitMode(storedInit)) WriteSetting(setting::SurveyControlSetting, kSurveyInitNone);
  initMode_ = SurveyInitModeNow();
  // The one time setting holds the time of the init mode now in force, so it is brought into line
  // when the screen opens.
  WriteSetting(setting::SurveyTimeSetting,
               initMode_ == kSurveyInitBar ? state.barOccupationSeconds : state.occupationSeconds);
  mode_ = SurveyModeNow();
  chosenInterval_ = SurveyRecordIntervalNow();
  chosenHeightType_ = ReadSetting(setting::AntennaHeightType);

  std::string destinationName;
  std::string destinationMessage;
  const bool hasDestination = DestinationWaypoint(destinationName, destinationMessage);
  // A destination waypoint takes precedence over the stored site: its name becomes the ID here and
  // its message the description further down.
  CopySiteId(siteId_, hasDestination ? destinationName.c_str() : ReadSettingText(setting::SurveySiteId).c_str());
  CopySiteId(savedSiteId_, siteId_);
  // With Known in force the chosen ID names a control point and must not be overwritten.
  if (initMode_ != kSurveyInitKnown) SetSurveySiteIdField(state.chosenSiteId, siteId_);
  AddLabel(kSiteIdRect.left, kSiteIdRect.top, text::kSiteId);
  siteIdDisplay_ = new gui::GuiPrompt(kSiteIdRect, siteId_, kSiteIdId, kSettingDisplayStyle);
  Add(siteIdDisplay_, false);

  // From the second opening on, the ID now shown becomes the reference and is inactive until
  // Confirm accepts a different one. SurveyScreen::EndOccupation uses an active reference to
  // choose the next ID.
  if (state.settingsOpenedBefore) {
    state.siteReferenceActive = false;
    SetSurveySiteIdField(state.siteReferenceId, siteId_);
  }
  state.settingsOpenedBefore = true;

  AddLabel(kModeRect.left, kModeRect.top, text::kSurveyMode);
  // The mode cannot change while a survey runs, so it is shown as plain text. modeChooser_ then
  // stays null and the field takes no focus.
  if (state.running) {
    const int slot = mode_ == kSurveyStopAndGo ? 1 : mode_ == kSurveyKinematic ? 2 : 0;
    modeText_ = new gui::GuiPrompt(kModeRect, texts_[kModeSlot + slot], 0, gui::kFrameThin | gui::kJustifyLeft);
    Add(modeText_, false);
  } else {
    for (int i = 0; i < 3; ++i) modeChoices_[i] = DropDownChoice{&texts_[kModeSlot + i], kModeValues[i]};
    modeChooser_ = AddChooser(kModeRect, modeChoices_, 3, mode_, kSurveyModeId);
  }

  // Depends on mode_, initMode_ and chosenInterval_, which are all set by now.
  ShowTimeOnSite(TimeOnSiteWanted());

  CopyCut(description_, sizeof description_,
          hasDestination ? destinationMessage.c_str() : ReadSettingText(setting::SurveySiteDescription).c_str(),
          kDescriptionChars);
  AddLabel(kDescriptionRect.left, kDescriptionRect.top, text::kSiteDescription);
  descriptionDisplay_ = new gui::GuiPrompt(kDescriptionRect, description_, kDescriptionId, kSettingDisplayStyle);
  Add(descriptionDisplay_, false);
  chooserButton_ = new gui::GuiBitmapButton(kChooserRect, &gui::KitArrowBitmap(gui::GuiArrow::kDown),
                                            kChooserButtonId, gui::kStyleEnabled | gui::kFrameThin);
  Add(chooserButton_, false);
  if (initMode_ == kSurveyInitKnown) chooserButton_->Enable(false);

  unit_ = ReadSetting(setting::AntennaHeightUnit);
  // An unknown unit becomes US feet and is corrected in the settings at once.
  if (unit_ < kAntennaUnitIntFeet || unit_ > kAntennaUnitMetres) {
    unit_ = kAntennaUnitUsFeet;
    WriteSetting(setting::AntennaHeightUnit, static_cast<int16_t>(unit_));
  }
  double shown = ReadSetting(setting::AntennaHeight) * AntennaFactor(unit_);
  // The negated test also turns NaN into 0. A stored height of 2 metres in international feet is
  // 6.5617 and appears as " 6.562".
  if (!(shown > 0.0)) shown = 0.0;
  std::snprintf(antennaText_, sizeof antennaText_, "%6.3f", std::min(shown, kHighestAntenna));
  AddLabel(kAntennaRect.left, kAntennaRect.top, text::kAntennaHeight);
  antennaEntry_ = new MaskedEditField(kAntennaRect, antennaText_, kAntennaMask, kAntennaHeightId, kEntryStyle,
                                      uint16_t(std::strlen(kAntennaMask)));
  Add(antennaEntry_, false);

  AddLabel(kHeightTypeRect.left, kHeightTypeRect.top, text::kHeightType);
  for (int i = 0; i < 2; ++i) {
    heightTypeChoices_[i] = DropDownChoice{&texts_[kHeightTypeSlot + i], kHeightTypeValues[i]};
  }
  heightType_ = AddChooser(kHeightTypeRect, heightTypeChoices_, 2, chosenHeightType_, kHeightTypeId);

  // Static mode has no initialisation, and without the chooser the focus table skips that field.
  if (mode_ != kSurveyStatic) BuildInitChooser();
  UpdateCheckBox();

  AddLabel(kIntervalRect.left, kIntervalRect.top, text::kRecordingInterval);
  for (int i = 0; i < 7; ++i) {
    intervalChoices_[i] = DropDownChoice{&texts_[kIntervalSlot + i], kIntervalValues[i]};
  }
  interval_ = AddChooser(kIntervalRect, intervalChoices_, 5, chosenInterval_, kIntervalId);

  AddLabel(kUnitsRect.left, kUnitsRect.top, text::kUnits);
  for (int i = 0; i < 3; ++i) unitChoices_[i] = DropDownChoice{&texts_[kUnitsSlot + i], kUnitValues[i]};
  units_ = AddChooser(kUnitsRect, unitChoices_, 3, unit_, kUnitsId);

  ok_ = new gui::GuiTextButton(kOkRect, GetUiMessage(text::kOk), kOkId, gui::kStyleEnabled);
  Add(ok_, false);
  SetSurveyRecordingActive(false);
}

SurveySettingsScreen::~SurveySettingsScreen() = default;

// The label stands directly above the field: y is the field's top, and the label starts one font
// height higher. Pass keep for a label that must later be destroyed together with its field.
void SurveySettingsScreen::AddLabel(int x, int y, TextId message, gui::GuiWidget** keep) {
  const int h = gui::FontHeight(GlobalTextFont());
  auto* label = new gui::GuiPrompt(x, y - h, GetUiMessage(message), 0, kSurveyLabelStyle, GlobalTextFont());
  Add(label, false);
  if (keep) *keep = label;
}

DropDownField* SurveySettingsScreen::AddChooser(const gui::GuiRect& rect, const DropDownChoice* choices, uint16_t rows,
                                                int value, uint16_t id) {
  auto* field = new DropDownField(rect, choices, rows, static_cast<int16_t>(value), id, kChooserStyle);
  field->SetTableOrder(true);
  Add(field, false);
  return field;
}

void SurveySettingsScreen::BuildInitChooser() {
  if (initChooser_) return;
  // Known is offered only when there is a control point to choose.
  const int choices = CountControlPoints() > 0 ? 3 : 2;
  for (int i = 0; i < choices; ++i) {
    // Relies on the init modes being consecutive numbers in the order of their texts.
    initChoices_[i] = DropDownChoice{&texts_[kInitSlot + i], uint16_t(kSurveyInitNone + i)};
  }
  // An entry without a text closes the list after the last choice.
  initChoices_[choices] = DropDownChoice{nullptr, 0};
  CopyCut(initName_, sizeof initName_, texts_[kInitSlot + (initMode_ - kSurveyInitNone)], sizeof initName_ - 1);
  AddLabel(kInitRect.left, kInitRect.top, text::kInitialize, &initLabel_);
  initChooser_ = AddChooser(kInitRect, initChoices_, uint16_t(choices), initMode_, kInitModeId);
}

// Both pointers are cleared after Destroy, since FieldWidget and BuildInitChooser take null to
// mean that the chooser is absent.
void SurveySettingsScreen::RemoveInitChooser() {
  for (gui::GuiWidget** w : {reinterpret_cast<gui::GuiWidget**>(&initChooser_), &initLabel_}) {
    if (*w) (*w)->Destroy();
    *w = nullptr;
  }
}

int SurveySettingsScreen::TimeOnSiteFor(SurveyInitMode init) const {
  const SurveyState& state = Survey();
  return init == kSurveyInitBar ? state.barOccupationSeconds : state.occupationSeconds;
}

bool SurveySettingsScreen::TimeOnSiteWanted() const {
  return mode_ == kSurveyStopAndGo || initMode_ == kSurveyInitBar || initMode_ == kSurveyInitKnown;
}

// A new control point can be made only from a plain start outside kinematic mode, and only while
// the table has room.
bool SurveySettingsScreen::CheckBoxWanted() const {
  return initMode_ == kSurveyInitNone && mode_ != kSurveyKinematic && CountControlPoints() < kControlPoints;
}

// Adds, refills or removes the field and its label according to mode_ and initMode_, so those must
// be updated before the call. Passing false removes the field whatever they say.
void SurveySettingsScreen::ShowTimeOnSite(bool wanted) {
  if (!(wanted && TimeOnSiteWanted())) {
    for (gui::GuiWidget** w : {reinterpret_cast<gui::GuiWidget**>(&timeOnSite_), &timeLabel_}) {
      if (*w) (*w)->Destroy();
      *w = nullptr;
    }
    return;
  }
  // The time is never shown below the recording interval: 10 seconds with an interval of 30 gives
  // "  30".
  const int t = std::min(std::max(chosenInterval_, TimeOnSiteFor(initMode_)), kSurveyLongestTimeOnSite);
  std::snprintf(timeOnSiteText_, sizeof timeOnSiteText_, "%4d", t);
  if (timeOnSite_) {
    timeOnSite_->SetTextAndMask(timeOnSiteText_, kTimeOnSiteMask);
    timeOnSite_->Redraw();
    return;
  }
  AddLabel(kTimeOnSiteRect.left, kTimeOnSiteRect.top, text::kTimeOnSite, &timeLabel_);
  timeOnSite_ = new MaskedEditField(kTimeOnSiteRect, timeOnSiteText_, kTimeOnSiteMask, kTimeOnSiteId, kEntryStyle, 4);
  Add(timeOnSite_, IsAttached());
}

// A box already on the screen is kept, so the user's tick survives other changes. A box made anew
// starts from the stored flag instead.
void SurveySettingsScreen::UpdateCheckBox() {
  if (!CheckBoxWanted()) {
    if (checkBox_) checkBox_->Destroy();
    checkBox_ = nullptr;
    checkBoxShown_ = false;
    return;
  }
  if (checkBox_) return;
  const int h = gui::FontHeight(GlobalTextFont());
  checkBox_ = new gui::GuiCheckBox(gui::GuiRect(kCheckBoxX, kCheckBoxY, kCheckBoxX + kCheckBoxWidth, kCheckBoxY + h + 3),
                                   GetUiMessage(text::kControlPoint), kCheckBoxId, gui::kStyleEnabled | gui::kFrameNone,
                                   IsAddSiteAsControlPoint(), GlobalTextFont());
  checkBox_->SetColor(gui::GuiWidget::kColorNormalBack, gui::kColorDarkGray);
  checkBox_->SetColor(gui::GuiWidget::kColorNormalText, gui::kColorWhite);
  checkBoxShown_ = true;
  Add(checkBox_, IsAttached());
}

void SurveySettingsScreen::ShowSiteId() {
  siteIdDisplay_->SetText(siteId_);
  siteIdDisplay_->Redraw();
}

void SurveySettingsScreen::ShowDescription() {
  descriptionDisplay_->SetText(description_);
  descriptionDisplay_->Redraw();
}

// Null means that the field is absent or may not take the focus now. MoveFocus uses this to pass
// over fields, so a field that comes and goes must clear its pointer.
gui::GuiWidget* SurveySettingsScreen::FieldWidget(Field field) const {
  switch (field) {
    case kSiteId: return siteIdDisplay_;
    case kDescription: return descriptionDisplay_;
    case kChooserButton: return initMode_ == kSurveyInitKnown ? nullptr : chooserButton_;
    case kAntennaHeight: return antennaEntry_;
    case kHeightType: return heightType_;
    case kInitMode: return initChooser_;
    case kCheckBox: return checkBox_;
    case kOk: return ok_;
    case kSurveyMode: return modeChooser_;
    case kUnits: return units_;
    case kInterval: return interval_;
    case kTimeOnSite: return timeOnSite_;
    default: return nullptr;
  }
}

SurveySettingsScreen::Field SurveySettingsScreen::FocusedField() const {
  return Field(FocusedFieldOf(kFieldCount, [this](int n) { return FieldWidget(Field(n)); }));
}

void SurveySettingsScreen::Focus(Field field) {
  gui::GuiWidget* widget = FieldWidget(field);
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!widget || !desktop) return;
  // A drop-down takes the focus through its inner prompt, not through the field itself.
  if (auto* chooser = dynamic_cast<DropDownField*>(widget)) widget = chooser->Prompt();
  desktop->SetFocus(widget);
}

// The focus table: for each field and arrow key the fields to try, the
// first one shown taking the focus; a move the table does not list leaves
// the focus where it is.
bool SurveySettingsScreen::MoveFocus(int key) {
  // The to list is tried from left to right. Down from the height type goes to the init mode; in
  // static mode that is absent, so the check box is next, and OK if there is no check box either.
  struct Move {
    Field from;
    int key;
    Field to[3];
  };
  static constexpr Move kMoves[] = {
      {kSiteId, gui::kKeyDown, {kDescription, kNoField, kNoField}},
      {kSiteId, gui::kKeyUp, {kOk, kNoField, kNoField}},
      {kSiteId, gui::kKeyRight, {kSurveyMode, kNoField, kNoField}},
      {kDescription, gui::kKeyDown, {kAntennaHeight, kNoField, kNoField}},
      {kDescription, gui::kKeyUp, {kSiteId, kNoField, kNoField}},
      {kDescription, gui::kKeyRight, {kChooserButton, kNoField, kNoField}},
      {kChooserButton, gui::kKeyLeft, {kDescription, kNoField, kNoField}},
      {kAntennaHeight, gui::kKeyDown, {kHeightType, kNoField, kNoField}},
      {kAntennaHeight, gui::kKeyUp, {kDescription, kNoField, kNoField}},
      {kAntennaHeight, gui::kKeyRight, {kUnits, kNoField, kNoField}},
      {kHeightType, gui::kKeyDown, {kInitMode, kCheckBox, kOk}},
      {kHeightType, gui::kKeyUp, {kAntennaHeight, kNoField, kNoField}},
      {kHeightType, gui::kKeyRight, {kInterval, kNoField, kNoField}},
      {kInitMode, gui::kKeyDown, {kCheckBox, kOk, kNoField}},
      {kInitMode, gui::kKeyUp, {kHeightType, kNoField, kNoField}},
      {kInitMode, gui::kKeyRight, {kTimeOnSite, kNoField, kNoField}},
      {kCheckBox, gui::kKeyDown, {kOk, kNoField, kNoField}},
      {kCheckBox, gui::kKeyUp, {kInitMode, kHeightType, kNoField}},
      {kOk, gui::kKeyDown, {kSiteId, kNoField, kNoField}},
      {kOk, gui::kKeyUp, {kCheckBox, kInitMode, kHeightType}},
      {kSurveyMode, gui::kKeyDown, {kDescription, kNoField, kNoField}},
      {kSurveyMode, gui::kKeyLeft, {kSiteId, kNoField, kNoField}},
      {kUnits, gui::kKeyDown, {kInterval, kNoField, kNoField}},
      {kUnits, gui::kKeyUp, {kDescription, kNoField, kNoField}},
      {kUnits, gui::kKeyLeft, {kAntennaHeight, kNoField, kNoField}},
      {kInterval, gui::kKeyDown, {kTimeOnSite, kCheckBox, kNoField}},
      {kInterval, gui::kKeyUp, {kUnits, kNoField, kNoField}},
      {kInterval, gui::kKeyLeft, {kHeightType, kNoField, kNoField}},
      {kTimeOnSite, gui::kKeyUp, {kInterval, kNoField, kNoField}},
      {kTimeOnSite, gui::kKeyLeft, {kInitMode, kNoField, kNoField}},
  };
  const Field from = FocusedField();
  // With no field focused the key is left to the base class.
  if (from == kNoField) return false;
  for (const Move& move : kMoves) {
    if (move.from != from || move.key != key) continue;
    for (Field to : move.to) {
      if (to != kNoField && FieldWidget(to)) {
        Focus(to);
        break;
      }
    }
    // The key counts as used even when none of the listed fields is shown.
    return true;
  }
  return key == gui::kKeyUp || key == gui::kKeyDown || key == gui::kKeyLeft || key == gui::kKeyRight;
}

// Takes over the window, and deletes it if there is no desktop to show it. dialog is null for
// windows that write straight into this screen's buffers; a text entry passes itself twice so that
// TakeResult can read its text.
void SurveySettingsScreen::OpenEntry(Pending pending, gui::GuiWidget* window, TextEntryDialog* dialog) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) {
    delete window;
    return;
  }
  pending_ = pending;
  openWindow_ = window;
  entryDialog_ = dialog;
  desktop->Add(window, true);
}

void SurveySettingsScreen::OpenControlPoints() {
  OpenEntry(kPendingSiteId,
            new ControlPointListScreen(GetUiMessage(text::kSiteId), std::span<char>(siteId_, kSiteIdChars + 1),
                                       kControlPoints),
            nullptr);
}

// The site ID is locked while an occupation runs. With Known it is picked from the control points
// and the description belongs to the point, so neither can be typed.
void SurveySettingsScreen::Enter(Field field) {
  if (field == kSiteId) {
    if (IsOccupationActive()) return;
    if (initMode_ == kSurveyInitKnown) {
      OpenControlPoints();
      return;
    }
    auto* dialog = new TextEntryDialog(GetUiMessage(text::kSiteId), int(kSiteIdChars),
                                       IsMovingSite(siteId_) ? "" : siteId_, nullptr);
    OpenEntry(kPendingSiteId, dialog, dialog);
  } else if (field == kDescription) {
    if (initMode_ == kSurveyInitKnown) return;
    auto* dialog =
        new TextEntryDialog(GetUiMessage(text::kDescription), int(kDescriptionChars), description_, nullptr);
    OpenEntry(kPendingDescription, dialog, dialog);
  }
}

// The pending kind and pointers are copied and cleared before anything else, so a further
// text-entered message finds nothing pending and is ignored.
void SurveySettingsScreen::TakeResult() {
  const int32_t pending = pending_;
  TextEntryDialog* dialog = entryDialog_;
  pending_ = kPendingNone;
  entryDialog_ = nullptr;
  openWindow_ = nullptr;
  SurveyState& state = Survey();
  switch (pending) {
    case kPendingChosen:
      // The chooser has already written into description_, so nothing is copied here.
      PromoteSiteDescription(description_);
      ShowDescription();
      Focus(kDescription);
      return;
    case kPendingDescription:
      CopyCut(description_, sizeof description_, GetEntryFieldText(dialog), kDescriptionChars);
      PromoteSiteDescription(description_);
      ShowDescription();
      Focus(kAntennaHeight);
      return;
    case kPendingSiteId:
      if (initMode_ == kSurveyInitKnown) {
        // The list can come back empty. Known is then impossible, so the init mode returns to None
        // and the ID saved earlier is restored.
        if (CountControlPoints() == 0) {
          ChooseInitMode(kSurveyInitNone);
          CopySiteId(siteId_, savedSiteId_);
        } else {
          // Stays empty if no control point carries the chosen ID; otherwise the first match
          // supplies the text.
          description_[0] = '\0';
          for (int i = 0; i < CountControlPoints(); ++i) {
            const ControlPointRecord& point = GetControlPoint(i);
            if (std::strcmp(point.siteId, siteId_) == 0) {
              CopyCut(description_, sizeof description_, point.description, kDescriptionChars);
              break;
            }
          }
          ShowDescription();
        }
      } else if (dialog) {
        char typed[kSiteIdChars + 1];
        CopyCut(typed, sizeof typed, GetEntryFieldText(dialog), kSiteIdChars);
        const std::string id = NormaliseSiteId(typed, int16_t(mode_));
        // An empty entry keeps the old ID, and outside static mode so does the moving site's ID,
        // which cannot name an occupation.
        const bool keep = typed[0] == '\0' || (id == kMovingSiteId && mode_ != kSurveyStatic);
        if (!keep) {
          CopySiteId(siteId_, id.c_str());
          SetSurveySiteIdField(state.chosenSiteId, siteId_);
        }
      }
      CopySiteId(savedSiteId_, siteId_);
      ShowSiteId();
      Focus(kDescription);
      return;
    default:
      return;
  }
}

// mode_ and initMode_ are settled before UpdateCheckBox and ShowTimeOnSite, which decide from them
// which fields exist. Choosing the current mode again changes nothing.
void SurveySettingsScreen::ChooseMode(int mode) {
  if (mode == mode_) return;
  mode_ = mode;
  if (mode == kSurveyStatic) {
    RemoveInitChooser();
    // Static mode drops any initialisation, so the description chooser that Known had disabled is
    // enabled again.
    initMode_ = kSurveyInitNone;
    chooserButton_->Enable(true);
  } else {
    BuildInitChooser();
    if (IsMovingSite(siteId_)) {
      // The other modes count sites upward and need a real ID to start from.
      CopySiteId(siteId_, "0001");
      ShowSiteId();
    }
  }
  UpdateCheckBox();
  ShowTimeOnSite(true);
  Focus(kSurveyMode);
  Invalidate();
  Redraw();
}

// Unknown values and the current mode are ignored. Known goes further than the others: it takes
// the first control point's ID as a start and opens the list at once.
void SurveySettingsScreen::ChooseInitMode(int init) {
  if (!IsSurveyInitMode(init) || init == initMode_) return;
  initMode_ = static_cast<SurveyInitMode>(init);
  if (initChooser_) {
    // The chooser's text is set here as well, because TakeResult can change the mode without the
    // user touching the chooser.
    CopyCut(initName_, sizeof initName_, texts_[kInitSlot + (initMode_ - kSurveyInitNone)], sizeof initName_ - 1);
    initChooser_->SetSelection(initName_);
  }
  ShowTimeOnSite(true);
  UpdateCheckBox();
  chooserButton_->Enable(initMode_ != kSurveyInitKnown);
  Invalidate();
  Redraw();
  if (initMode_ == kSurveyInitKnown) {
    CopySiteId(siteId_, GetControlPoint(0).siteId);
    ShowSiteId();
    OpenControlPoints();
  }
}

void SurveySettingsScreen::FinishTimeOnSite() {
  if (!timeOnSite_) return;
  // Typing 3 with an interval of 10 gives 10. The result goes into the field and the shared state;
  // the settings follow in Confirm.
  const int t = BoundedTimeOnSite(std::max(std::atoi(timeOnSite_->Text()), chosenInterval_), chosenInterval_);
  std::snprintf(timeOnSiteText_, sizeof timeOnSiteText_, "%4d", t);
  timeOnSite_->SetTextAndMask(timeOnSiteText_, kTimeOnSiteMask);
  timeOnSite_->Redraw();
  SurveyState& state = Survey();
  if (initMode_ == kSurveyInitBar) {
    state.barOccupationSeconds = static_cast<int16_t>(t);
  } else {
    state.occupationSeconds = static_cast<int16_t>(t);
  }
}

// The question about an existing waypoint comes before the first write, so any answer but Yes
// leaves the settings untouched. Checked values then go to the settings and, where the survey
// screen needs them, to the shared state.
void SurveySettingsScreen::Confirm() {
  SurveyState& state = Survey();
  char siteId[kSiteIdChars + 1];
  CopyCut(siteId, sizeof siteId, siteIdDisplay_->Text(), kSiteIdChars);
  const bool moving = IsMovingSite(siteId);
  // A Known site is expected to exist already, and the moving site is not a place, so neither
  // raises the question.
  if (!moving && initMode_ != kSurveyInitKnown && FindWaypointByName(siteId) >= 0) {
    char question[96];
    // If the message cannot be formatted, the bare site ID serves as the question.
    if (FormatText(question, GetUiMessage(text::kPointExists), {siteId}) < 0) CopyCut(question, sizeof question, siteId, 4);
    auto* dialog = new YesNoDialog(question, GetUiMessage(text::kWarning), this, 0);
    if (dialog->Run() != kAnswerYes) return;
  }
  WriteSettingText(setting::SurveySiteId, siteId);
  // The moving site is never remembered as the last site.
  if (!moving) SetSurveySiteIdField(state.lastSiteId, siteId);
  WriteSetting(setting::SurveyModeSetting, static_cast<int16_t>(mode_));
  WriteSettingText(setting::SurveySiteDescription,
                   std::strcmp(description_, kNullDescription) == 0 ? "" : description_);
  ShowSurveyFileError(SaveSiteDescriptions());
  WriteSetting(setting::SurveyControlSetting, initMode_);
  if (initMode_ != kSurveyInitKnown) SetSurveySiteIdField(state.chosenSiteId, siteId);
  const bool ticked = checkBox_ && checkBoxShown_ && checkBox_->IsChecked();
  // Without a check box the stored flag is left alone. It is set before OccupyRawSite below, which
  // may add the site to the control points.
  if (checkBox_) SetAddSiteAsControlPoint(ticked && !moving);
  if (mode_ == kSurveyStatic) {
    // A static survey has no Log button to start its site, so the site is occupied here. The
    // confirmed flag stops InitSurveyState from replacing the ID later.
    OccupyRawSite(siteId, false);
    state.staticSiteConfirmed = true;
  }
  if (timeOnSite_) {
    // Read from the field again, so that a number FinishTimeOnSite has not taken yet counts too.
    // Bar has its own setting and state value; the other modes share the ordinary one.
    const auto t = BoundedTimeOnSite(std::max(std::atoi(timeOnSite_->Text()), chosenInterval_), chosenInterval_);
    if (initMode_ == kSurveyInitBar) {
      WriteSetting(setting::SurveyTimeLimit, t);
      state.barOccupationSeconds = t;
    } else {
      WriteSetting(setting::SurveyTimeSetting, t);
      state.occupationSeconds = t;
    }
  }
  PositionFix fix{};
  FixHeader header{};
  // A waypoint needs both a real site ID and a current fix. The top window is told only if the
  // store returned a slot.
  if (!moving && GetCurrentFix(fix, header) != 0) {
    NewWaypointRecord record{};
    InitNewWaypointRecord(record, nullptr);
    CopyCut(record.name, sizeof record.name, siteId, kSiteIdChars);
    record.icon = ticked ? kIconControlPoint : kIconSite;
    const int slot = StoreNewWaypoint(record, nullptr, 0);
    if (slot >= 0) {
      gui::GuiMessage stored(kMsgWaypointStored);
      stored.word = uintptr_t(slot);
      DeliverToTopWindow(stored);
    }
  }
  // The reference holds the ID shown when the screen opened, so a different ID here means the user
  // picked a new start.
  if (std::strcmp(siteId, state.siteReferenceId) != 0) state.siteReferenceActive = true;
  WriteSetting(setting::AntennaHeightType, static_cast<int16_t>(chosenHeightType_));
  WriteSetting(setting::AntennaHeightUnit, static_cast<int16_t>(unit_));
  double entered = std::strtod(antennaEntry_->Text(), nullptr);
  // Text that is not a usable number, or a negative one, counts as a height of 0.
  if (!std::isfinite(entered) || entered < 0.0) entered = 0.0;
  // Heights are stored in metres: 6.562 international feet become 2.000.
  const double metres = unit_ == kAntennaUnitIntFeet  ? entered * kMetresPerFoot
                        : unit_ == kAntennaUnitUsFeet ? entered * kMetresPerSurveyFoot
                                                      : entered;
  WriteSetting(setting::AntennaHeight, metres);
  WriteSetting(setting::SurveyRecordInterval, static_cast<uint8_t>(chosenInterval_));
}

// Writes no settings. After Destroy it uses only the desktop and the shared state, and it opens
// the navigation page when there is no survey screen to return to.
void SurveySettingsScreen::Leave() {
  Destroy();
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->InvalidateAll();
  if (Survey().currentScreen == nullptr) OpenCurrentNavigationPage();
}

// Results of opened windows come first, then the buttons, the choosers, edits, taps and keys.
// Whatever is not used here goes to the base class.
int SurveySettingsScreen::Message(const gui::GuiMessage& message) {
  if (message.type == kMsgTextEntered) {
    TakeResult();
    return 0;
  }
  if (message.type == gui::kMsgClose) {
    Leave();
    return 0;
  }
  if (gui::IsSignalOf(message, kOkId)) {
    Confirm();
    return 0;
  }
  if (gui::IsSignalOf(message, kChooserButtonId)) {
    if (initMode_ != kSurveyInitKnown) {
      OpenEntry(kPendingChosen,
                new SiteDescriptionChooser(std::span<char>(description_, kDescriptionChars + 1)), nullptr);
    }
    return 0;
  }
  // A chooser's choice comes from the chooser itself; the select signals
  // of its open list (the same id) that arrive late are not choices.
  if (gui::IsSignalOf(message, kSurveyModeId, gui::kSignalSelect)) {
    if (message.source == modeChooser_) ChooseMode(message.parameter);
    return 0;
  }
  if (gui::IsSignalOf(message, kInitModeId, gui::kSignalSelect)) {
    if (message.source == initChooser_) ChooseInitMode(message.parameter);
    return 0;
  }
  if (gui::IsSignalOf(message, kHeightTypeId, gui::kSignalSelect)) {
    if (message.source == heightType_) chosenHeightType_ = message.parameter;
    return 0;
  }
  if (gui::IsSignalOf(message, kUnitsId, gui::kSignalSelect)) {
    // The typed height is not converted: 1.5 stays 1.5 and is read in the new unit by Confirm.
    if (message.source == units_) unit_ = message.parameter;
    return 0;
  }
  if (gui::IsSignalOf(message, kIntervalId, gui::kSignalSelect) && message.source != interval_) return 0;
  if (gui::IsSignalOf(message, kIntervalId, gui::kSignalSelect)) {
    chosenInterval_ = message.parameter;
    // A longer interval pulls the time on site up with it: "  10" becomes "  30" when 30 seconds
    // is chosen. A shorter interval leaves it alone.
    if (timeOnSite_ && std::atoi(timeOnSite_->Text()) < chosenInterval_) {
      std::snprintf(timeOnSiteText_, sizeof timeOnSiteText_, "%4d", chosenInterval_);
      timeOnSite_->SetTextAndMask(timeOnSiteText_, kTimeOnSiteMask);
      timeOnSite_->Redraw();
    }
    return 0;
  }
  if (message.type == kMsgFieldEdited) {
    if (timeOnSite_ && message.source == timeOnSite_ && FocusedField() == kTimeOnSite) FinishTimeOnSite();
    return 0;
  }
  if (message.type == gui::kMsgPointerUp) {
    const Field field = FocusedField();
    const gui::GuiWidget* widget = FieldWidget(field);
    // A tap opens the entry only if it lands on the field that has the focus. The field test comes
    // first because widget can be null for other fields, while these two displays always exist.
    if ((field == kSiteId || field == kDescription) && widget->Rect().Contains(message.point.x, message.point.y)) {
      Enter(field);
      return 0;
    }
  }
  if (IsKeyDown(message)) {
    const int key = message.parameter;
    if (key == gui::kKeyEsc) {
      Leave();
      return 0;
    }
    if (key == gui::kKeyEnter) {
      const Field field = FocusedField();
      // On other fields Enter goes on to the base class.
      if (field == kSiteId || field == kDescription) {
        Enter(field);
        return 0;
      }
    }
    if ((key == gui::kKeyUp || key == gui::kKeyDown || key == gui::kKeyLeft || key == gui::kKeyRight) &&
        MoveFocus(key)) {
      return 0;
    }
  }
  return GuiDecoratedWindow::Message(message);
}

}  // namespace ostrel
