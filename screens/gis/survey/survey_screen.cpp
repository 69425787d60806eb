/*
 * Runs the survey as a small state machine driven by two buttons and a periodic tick.
 * StartOccupation fixes the time on site and the start times; each tick reaches UpdateStatus,
 * which refreshes the fields and lets EndOccupation finish a timed occupation that is due.
 * EndOccupation also picks the next site ID and resets the init mode, so callers then set the
 * buttons for the new state. Modes, times on site, site IDs and the button to focus live in the
 * shared Survey() state and the settings, which the settings screen writes too.
 */
#include "screens/gis/survey/survey_screen.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "comm/receiver/setup/receiver_commander.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/base/time_units.h"
#include "frame/device/alarms.h"
#include "frame/device/device_clock.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "frame/texts/text_ids.h"
#include "gis/raw/observation_monitor.h"
#include "gis/raw/raw_recording.h"
#include "screens/gis/survey/battery_gauge.h"
#include "screens/gis/survey/observation_range_bar.h"
#include "gis/survey/site_id_counter.h"
#include "screens/gis/survey/storage_gauge.h"
#include "screens/gis/survey/survey_field_box.h"
#include "screens/gis/survey/survey_file_error.h"
#include "screens/gis/survey/survey_settings_screen.h"
#include "gis/survey/survey_settings.h"
#include "gis/survey/survey_state.h"
#include "navigation/fix/external_power_check.h"
#include "navigation/fix/position_fix.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "ui/screen/short_caption.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "screens/gis/survey/survey_styles.h"

namespace ostrel {
namespace {

const gui::GuiRect kLeftRect(2, 271, 117, 299);
const gui::GuiRect kRightRect(121, 271, 237, 299);
const gui::GuiRect kSingleRect(69, 271, 170, 299);
constexpr uint16_t kDisplayStyle = gui::kFrameThin | gui::kJustifyCenter;
constexpr uint16_t kButtonStyle = gui::kStyleEnabled;
// StartOccupation does nothing while the GPS seconds are below this, because the occupation's end
// time is computed from them.
constexpr double kLeastGpsSeconds = 1.0;
// The largest time the timer shows: hours that keep the text within its
// buffer.
constexpr double kLongestTimerSeconds = 999999.0 * kSecondsPerHour;

double SystemSecondsNow() {
  int16_t week = 0;
  double seconds = 0.0;
  GetSystemClockWeekSeconds(week, seconds);
  return seconds;
}

double GpsSecondsNow() {
  int16_t week = 0;
  float seconds = 0.0f;
  GetGpsTimeSeconds(week, seconds);
  return seconds;
}

void SetSetting(const char* siteId) { WriteSettingText(setting::SurveySiteId, siteId); }

}  // namespace

void FormatSurveyTimer(double seconds, char (&text)[20]) {
  // Written as a negated comparison so that NaN also ends up as 0. The fraction is dropped later:
  // 3725.9 shows as "01:02:05".
  if (!(seconds > 0.0)) seconds = 0.0;
  if (seconds > kLongestTimerSeconds) seconds = kLongestTimerSeconds;
  const ClockSplit clock = SplitSeconds(static_cast<int64_t>(seconds));
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(clock.hours), clock.minutes, clock.seconds);
}

double SecondsOfWeekSince(double start, double now) {
  // A start at 604790 and a now of 5 give -604785, which becomes 15 seconds.
  const double elapsed = now - start;
  return elapsed < 0.0 ? elapsed + kSecondsPerWeek : elapsed;
}

// Registers itself as the current screen, builds the widgets, and starts a recording only when no
// raw-data file is open yet. A recording already open is continued, and its indicator values are
// left as they are.
SurveyScreen::SurveyScreen() : GuiDecoratedWindow(gui::kScreenRect, 0, gui::kFrameNone) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  SurveyState& state = Survey();
  SetSiteStepsTaken(0);
  SetOccupationActive(false);
  state.currentScreen = this;
  SetOccupationEpochBase(static_cast<int32_t>(GetRawEpochCount()));
  // Times on site the settings have not prepared yet come from the settings.
  if (state.occupationSeconds <= 0) {
    state.occupationSeconds = BoundedTimeOnSite(ReadSetting(setting::SurveyTimeSetting), kSurveyDefaultTimeOnSite);
  }
  if (state.barOccupationSeconds <= 0) {
    // Falls back on the ordinary time on site, so that one must have been settled just above.
    state.barOccupationSeconds = BoundedTimeOnSite(ReadSetting(setting::SurveyTimeLimit), state.occupationSeconds);
  }
  Build();
  if (!IsRawDataFileOpen()) {
    StartRawRecording();
    state.running = true;
    SetSurveyRecordingActive(true);
    RequestObservationIndicatorReset();
    ClearObservationIndicatorValues();
  }
  // Build ran while this buffer was still empty. The name is fetched after the recording start, so
  // that a file opened there is the one shown.
  CopyCut(fileName_, sizeof fileName_, GetRawDataFileName().c_str(), sizeof fileName_ - 1);
  fileNameDisplay_->SetText(fileName_);
}

SurveyScreen::~SurveyScreen() {
  // Cleared only if it still points here, so that a screen registered later is not forgotten.
  if (Survey().currentScreen == this) Survey().currentScreen = nullptr;
}

void SurveyScreen::AddLabel(int x, int y, TextId message) {
  Add(new gui::GuiPrompt(x, y, GetUiMessage(message), 0, kSurveyLabelStyle, GlobalTextFont()), false);
}

// Lays out rows of a label above its box, measured from y0, the top of the first boxes. The value
// boxes are handed the member buffers themselves, so later code rewrites a buffer and redraws its
// prompt.
void SurveyScreen::Build() {
  const int16_t mode = SurveyModeNow();
  const TextId titleMessage =
      mode == kSurveyKinematic ? text::kKinematicSurvey : mode == kSurveyStopAndGo ? text::kStopAndGoSurvey : text::kStaticSurvey;
  CopyCut(title_, sizeof title_, GetUiMessage(titleMessage), ShortCaption::kTextSize - 1);
  Add(new ShortCaption(title_, nullptr, CaptionBar::kStylePlain), false);

  const int h = gui::FontHeight(GlobalTextFont());
  const int y0 = ClientRect().top + h + 12;
  CopyCut(siteId_, sizeof siteId_, ReadSettingText(setting::SurveySiteId).c_str(), sizeof siteId_ - 1);
  AddLabel(2, y0 - h, text::kSiteId);
  siteIdDisplay_ = new gui::GuiPrompt(gui::GuiRect(2, y0, 117, y0 + 30), siteId_, 0, kDisplayStyle);
  Add(siteIdDisplay_, false);
  AddLabel(121, y0 - h, text::kFileName);
  fileNameDisplay_ = new gui::GuiPrompt(gui::GuiRect(121, y0, 237, y0 + 30), fileName_, 0, kDisplayStyle);
  Add(fileNameDisplay_, false);
  AddLabel(2, y0 + 38, text::kObservationRange);
  range_ = new ObservationRangeBar(gui::GuiPoint{2, int16_t(y0 + 38 + h)});
  Add(range_, false);

  // The dots make this differ from any text FormatSurveyTimer returns, so the first UpdateStatus
  // always replaces it.
  std::strcpy(timer_, "00.00.00");
  timerBox_ = new SurveyFieldBox(gui::GuiRect(121, y0 + 38, 237, y0 + 88), timer_, this);
  SetTimerHeader(mode == kSurveyStopAndGo ? text::kRemain : text::kElapsed);
  Add(timerBox_, false);
  satelliteBox_ = new SurveyFieldBox(gui::GuiRect(2, y0 + 96, 117, y0 + 146), satellites_, this);
  satelliteBox_->HeaderPrompt()->SetText(GetUiMessage(text::kSatellites));
  Add(satelliteBox_, false);
  pdopBox_ = new SurveyFieldBox(gui::GuiRect(121, y0 + 96, 237, y0 + 146), pdop_, this);
  pdopBox_->HeaderPrompt()->SetText(GetUiMessage(text::kPdop));
  Add(pdopBox_, false);

  AddLabel(0, y0 + 154, text::kPower);
  battery_ = new BatteryGauge(gui::GuiPoint{0, int16_t(y0 + 154 + h)});
  Add(battery_, false);
  AddLabel(120, y0 + 154, text::kFreeMemory);
  storage_ = new StorageGauge(gui::GuiPoint{120, int16_t(y0 + 154 + h)});
  Add(storage_, false);

  // Untimed kinematic is the one case that opens with two buttons. Static gets a single Done, and
  // the timed cases a single Cancel until their occupation ends.
  if (mode == kSurveyKinematic && SurveyInitModeNow() == kSurveyInitNone) {
    SetButtons(text::kPause, text::kDone, false);
  } else {
    SetButtons(std::nullopt, mode == kSurveyStatic ? text::kDone : text::kCancel, true);
  }
  // 1 names the right button and 0 the left one; FocusNamedButton reads it.
  Survey().buttonFocus = 1;
}

const char* SurveyScreen::TimerHeader() const { return timerBox_->HeaderPrompt()->Text(); }

void SurveyScreen::SetTimerHeader(TextId message) {
  timerBox_->HeaderPrompt()->SetText(GetUiMessage(message));
  timerBox_->HeaderPrompt()->Redraw();
}

// Old buttons are removed, destroyed and their pointers cleared first, so left_ or right_ is null
// whenever that button is not on the screen. Other methods test for this. Focus is not set here;
// callers set buttonFocus and call FocusNamedButton.
void SurveyScreen::SetButtons(std::optional<TextId> leftText, std::optional<TextId> rightText, bool singleRight) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  for (gui::GuiTextButton** button : {&left_, &right_}) {
    if (*button == nullptr) continue;
    Remove(*button, false);
    (*button)->Destroy();
    *button = nullptr;
  }
  if (leftText) {
    left_ = new gui::GuiTextButton(kLeftRect, GetUiMessage(*leftText), kLeftButtonId, kButtonStyle);
    Add(left_, false);
  }
  if (rightText) {
    right_ = new gui::GuiTextButton(singleRight ? kSingleRect : kRightRect, GetUiMessage(*rightText), kRightButtonId,
                                    kButtonStyle);
    Add(right_, false);
  }
  if (desktop && IsAttached()) Invalidate();
}

void SurveyScreen::FocusNamedButton() {
  gui::GuiTextButton* named = Survey().buttonFocus == 0 ? left_ : right_;
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  // Called on each tick, so it leaves the focus alone when the right button already has it.
  if (named && desktop && IsAttached() && desktop->Focus() != named) desktop->SetFocus(named);
}

bool SurveyScreen::IsTimedOccupation() const {
  return SurveyModeNow() == kSurveyStopAndGo || SurveyInitModeNow() != kSurveyInitNone;
}

int SurveyScreen::OccupationTimeOnSite() const {
  const SurveyState& state = Survey();
  return SurveyInitModeNow() == kSurveyInitBar ? state.barOccupationSeconds : state.occupationSeconds;
}

void SurveyScreen::ShowSiteId() {
  siteIdDisplay_->SetText(siteId_);
  siteIdDisplay_->Redraw();
}

void SurveyScreen::RedrawAll() {
  if (IsAttached()) {
    Invalidate();
    Redraw();
  }
}

// Without a fix the last satellite count stays on show while PDOP falls back to 0.0. A prompt is
// redrawn only when its text has changed.
void SurveyScreen::UpdateFixFields() {
  PositionFix fix{};
  FixHeader header{};
  float pdop = 0.0f;
  if ((StatusFlags().load() & kStatusReceiverFix) != 0 && GetCurrentFix(fix, header) != 0) {
    lastSatellites_ = static_cast<int16_t>(fix.satellitesUsed);
    pdop = fix.pdop;
  }
  char text[20];
  std::snprintf(text, sizeof text, "%d", lastSatellites_);
  if (std::strcmp(text, satellites_) != 0) {
    std::strcpy(satellites_, text);
    satelliteBox_->ValuePrompt()->Redraw();
  }
  // The clamp bounds the text's length, and an infinite or NaN value prints as 0.0.
  std::snprintf(text, sizeof text, "%.1f", std::isfinite(pdop) ? std::clamp(pdop, -999.0f, 9999.0f) : 0.0f);
  if (std::strcmp(text, pdop_) != 0) {
    std::strcpy(pdop_, text);
    pdopBox_->ValuePrompt()->Redraw();
  }
}

// Computes the timer by mode: observation time in static, elapsed time in untimed kinematic,
// remaining time in a timed occupation. It may end the occupation and replace the buttons as a
// side effect.
void SurveyScreen::UpdateStatus() {
  UpdateFixFields();
  SurveyState& state = Survey();
  const double elapsed = SecondsOfWeekSince(startSystemSeconds_, SystemSecondsNow());
  const int16_t mode = SurveyModeNow();
  const bool occupation = IsOccupationActive();
  char before[sizeof siteId_];
  std::memcpy(before, siteId_, sizeof siteId_);
  double shown = 0.0;
  if (mode == kSurveyStatic) {
    // The count's bits are reinterpreted as a float and multiplied by 60. The 0.5 turns the
    // formatter's truncation into rounding: 2.5 gives 150.5 and shows "00:02:30".
    shown = double(std::bit_cast<float>(GetObservationMonitorCount())) * 60.0 + 0.5;
    CopyCut(siteId_, sizeof siteId_, ReadSettingText(setting::SurveySiteId).c_str(), sizeof siteId_ - 1);
  } else if (mode == kSurveyKinematic && SurveyInitModeNow() == kSurveyInitNone) {
    if (occupation) {
      shown = elapsed;
      // The ID is written to the settings only when it has moved, not on every tick.
      if (AdvanceSiteIdToEpochs(siteId_, GetRawEpochCount()) > 0) {
        SetSetting(siteId_);
        SetSurveySiteIdField(state.lastSiteId, siteId_);
      }
    }
  } else if (occupation) {
    // Taken before EndOccupation, which sets timeOnSite_ to 0. With 60 seconds on site and 45.2
    // elapsed, 14.8 remain and "00:00:14" is shown.
    shown = timeOnSite_ - elapsed;
    if (EndOccupation(false) != 0) {
      SetButtons(text::kLog, text::kDone, false);
      state.buttonFocus = 0;
      FocusNamedButton();
      ShowSiteId();
    }
  }
  if (std::strcmp(before, siteId_) != 0) ShowSiteId();
  char text[20];
  FormatSurveyTimer(shown, text);
  if (std::strcmp(text, timer_) != 0) {
    std::strcpy(timer_, text);
    timerBox_->ValuePrompt()->Redraw();
  }
  // Empties both texts after UpdateFixFields filled them. Message's RedrawAll then paints them
  // blank, and the next update sees a difference and writes them again.
  if (IsExternalPowerConnected() == 0 || !IsRawDataFileOpen()) {
    satellites_[0] = '\0';
    pdop_[0] = '\0';
  }
}

void SurveyScreen::StartOccupation() {
  if (GpsSecondsNow() < kLeastGpsSeconds) return;
  SurveyState& state = Survey();
  const int16_t mode = SurveyModeNow();
  const SurveyInitMode init = SurveyInitModeNow();
  timeOnSite_ = OccupationTimeOnSite();
  if (mode == kSurveyStopAndGo) {
    // A site must last at least one recording interval. The raised value goes to the setting for
    // this occupation; EndOccupation writes the chosen time back.
    timeOnSite_ = std::max(timeOnSite_, SurveyRecordIntervalNow());
    WriteSetting(setting::SurveyTimeSetting, static_cast<int16_t>(timeOnSite_));
  } else if (init != kSurveyInitNone) {
    SetTimerHeader(text::kRemain);
  }
  CopyCut(siteId_, sizeof siteId_, ReadSettingText(setting::SurveySiteId).c_str(), sizeof siteId_ - 1);
  // Two clocks are kept: the system clock decides when the time is up, the GPS time stamps the end
  // of the site.
  startSystemSeconds_ = SystemSecondsNow();
  startGpsSeconds_ = GpsSecondsNow();
  SetSiteStepsTaken(1);
  SetOccupationEpochBase(static_cast<int32_t>(GetRawEpochCount()));
  SetOccupationActive(true);
  OccupyRawSite(ReadSettingText(setting::SurveySiteId).c_str(), init == kSurveyInitBar);
  // Runs once the occupation is marked active, so the timer shows the new occupation at once.
  UpdateStatus();
  if (mode == kSurveyStopAndGo || init != kSurveyInitNone) {
    SetButtons(std::nullopt, text::kCancel, true);
    state.buttonFocus = 1;
  } else if (left_) {
    // Untimed kinematic keeps both buttons and only renames the left one; the right one still
    // closes the survey.
    left_->SetText(GetUiMessage(text::kPause));
    left_->Redraw();
  }
  ShowSiteId();
  FocusNamedButton();
}

// Ends the occupation, chooses the next site ID, returns the recording to the moving site and
// restores the settings. The init mode and the timed flag are read at the top because the settings
// they come from are reset further down.
int SurveyScreen::EndOccupation(bool forced) {
  SurveyState& state = Survey();
  const int16_t mode = SurveyModeNow();
  const SurveyInitMode init = SurveyInitModeNow();
  const bool timed = IsTimedOccupation();
  // The time on site chosen when the occupation started (raised to the
  // recording interval in stop-and-go), so that it ends when its timer does.
  const int t = IsOccupationActive() && timeOnSite_ > 0 ? timeOnSite_ : OccupationTimeOnSite();
  if (forced) {
    SetRawPendingSiteTime(GpsSecondsNow());
  } else {
    if (!timed || !IsOccupationActive()) return 0;
    if (SecondsOfWeekSince(startSystemSeconds_, SystemSecondsNow()) < t) return 0;
    // The end is stamped at start plus time on site, not at the later tick that noticed it. A
    // start at 604790 with 30 seconds gives 604820, which wraps to 20.
    SetRawPendingSiteTime(std::fmod(startGpsSeconds_ + t, double(kSecondsPerWeek)));
  }
  // The next ID is the one chosen for a Known start if it differs, else the reference ID if the
  // current one sorts before it, else the current ID moved on by one. The comparison is by
  // characters, so "0003" sorts before "0010".
  if (init == kSurveyInitKnown && std::strcmp(siteId_, state.chosenSiteId) != 0) {
    CopyCut(siteId_, sizeof siteId_, state.chosenSiteId, sizeof siteId_ - 1);
  } else if (state.siteReferenceActive && std::strcmp(siteId_, state.siteReferenceId) < 0) {
    CopyCut(siteId_, sizeof siteId_, state.siteReferenceId, sizeof siteId_ - 1);
  } else {
    AdvanceSiteId(siteId_, 1);
  }
  SetOccupationActive(false);
  // Data recorded between occupations is filed under the moving site.
  OccupyRawSite(kMovingSiteId, false);
  SetSetting(siteId_);
  SetSurveySiteIdField(state.chosenSiteId, siteId_);
  SetSurveySiteIdField(state.lastSiteId, siteId_);
  SetTimerHeader(mode == kSurveyStopAndGo ? text::kRemain : text::kElapsed);
  if (timed) SetLossOfLockAlarm(false);
  // An initialisation serves one occupation; the next start is a plain one unless the settings
  // screen chooses again.
  WriteSetting(setting::SurveyControlSetting, kSurveyInitNone);
  WriteSetting(setting::SurveyTimeSetting, state.occupationSeconds);
  timeOnSite_ = 0;
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  // After a timed occupation there is no left button yet, so the caller sets the focus once it has
  // made the new buttons.
  if (left_ && desktop && IsAttached()) desktop->SetFocus(left_);
  ShowSiteId();
  RedrawAll();
  return 1;
}

// The mode is read before Destroy, and after it only locals, the shared state and free functions
// are used; keep members out of that part. Clearing currentScreen tells the settings screen that
// no survey screen lies beneath it.
void SurveyScreen::CloseSurvey() {
  SurveyState& state = Survey();
  const bool isStatic = SurveyModeNow() == kSurveyStatic;
  Destroy();
  state.running = false;
  state.currentScreen = nullptr;
  SetSurveyRecordingActive(false);
  SetOccupationActive(false);
  StopRawRecording();
  if (isStatic) SetSetting(kMovingSiteId);
  OpenCurrentNavigationPage();
}

int SurveyScreen::Message(const gui::GuiMessage& message) {
  SurveyState& state = Survey();
  if (gui::IsSignalOf(message, kLeftButtonId)) {
    // One button both ends and starts: it reads Pause while an untimed kinematic occupation runs
    // and Log between occupations.
    if (IsOccupationActive()) {
      EndOccupation(true);
      if (left_) {
        left_->SetText(GetUiMessage(text::kLog));
        left_->Redraw();
      }
      state.buttonFocus = 0;
    } else {
      StartOccupation();
    }
    return 0;
  }
  if (gui::IsSignalOf(message, kRightButtonId)) {
    // The right button closes the survey when it reads Done. During a timed occupation it reads
    // Cancel and ends just that occupation, leaving Log and Done.
    const bool untimed = SurveyModeNow() != kSurveyStopAndGo && SurveyInitModeNow() == kSurveyInitNone;
    if (untimed || !IsOccupationActive()) {
      CloseSurvey();
      return 0;
    }
    EndOccupation(true);
    SetButtons(text::kLog, text::kDone, false);
    state.buttonFocus = 0;
    FocusNamedButton();
    return 0;
  }
  switch (message.type) {
    case gui::kMsgFocusGained: {
      const int result = GuiDecoratedWindow::Message(message);
      // This call can end a timed occupation and reset the init mode, which the header choice
      // below depends on.
      UpdateStatus();
      if (SurveyModeNow() == kSurveyKinematic) {
        SetTimerHeader(SurveyInitModeNow() == kSurveyInitNone ? text::kElapsed : text::kRemain);
      }
      UpdateStatus();
      RedrawAll();
      return result;
    }
    case gui::kMsgPeriodic:
      // This case returns without calling the base class, so the tick is handed to these two
      // gauges here.
      storage_->Message(message);
      battery_->Message(message);
      FocusNamedButton();
      UpdateStatus();
      RedrawAll();
      return 0;
    default:
      break;
  }
  if (IsKeyDown(message)) {
    switch (message.parameter) {
      case gui::kKeyPage:
        if (!(IsOccupationActive() && SurveyModeNow() == kSurveyStopAndGo)) OpenCurrentNavigationPage();
        return 0;
      case gui::kKeyLeft:
        if (left_) gui::GuiDesktop::Instance()->SetFocus(left_);
        // The choice has to be remembered, or FocusNamedButton would pull the focus back on the
        // next tick.
        state.buttonFocus = 0;
        return 0;
      case gui::kKeyRight:
      case gui::kKeyDown:
        if (right_) gui::GuiDesktop::Instance()->SetFocus(right_);
        state.buttonFocus = 1;
        return 0;
      case gui::kKeyLog:
        if (!IsOccupationActive() && SurveyModeNow() != kSurveyStatic) {
          // The survey screen stays registered in currentScreen underneath, so leaving the
          // settings returns to it.
          gui::GuiDesktop::Instance()->Add(new SurveySettingsScreen(), true);
        }
        return 0;
      default:
        break;
    }
  }
  return GuiDecoratedWindow::Message(message);
}

}  // namespace ostrel
