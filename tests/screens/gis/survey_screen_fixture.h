// Set-up of the survey screen tests: the survey support kit (fonts, fresh
// device root, empty control points and descriptions) with factory settings,
// a fresh survey state, no raw recording, the job name SURVEY (so the
// survey records "SURVEY.R00"), a GPS time, the device's system clock held
// at a chosen GPS week and second, and external power. The screens are
// opened directly, as the road page in survey mode would.
#pragma once
#include <cstdio>
#include <string>

#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/raw/raw_recording.h"
#include "screens/gis/survey/survey_screen.h"
#include "screens/gis/survey/survey_settings_screen.h"
#include "gis/survey/survey_state.h"
#include "frame/window/tick_counter.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "platform/win/device_clock.h"
#include "platform/win/power.h"
#include "tests/screens/gis/survey_fixture.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "tests/support/maths_constants.h"

namespace ostrel::testing {

inline constexpr int16_t kSurveyWeek = 2300;
inline constexpr double kSurveyGpsSeconds = 302400.0;
// Seconds from 1970-01-01 to the GPS epoch 1980-01-06 (the device clock is
// UTC; nothing here applies leap seconds).
inline constexpr int64_t kGpsEpochUnixSeconds = 315964800;

class SurveyScreenTest : public SurveyTest {
 protected:
  SurveyScreenTest() {
    Reset();
    ResetJobState();
    SetJobName("SURVEY");
    SetTickCounter(1000);
    ResetGpsClock(1);
    SetGpsClock(kSurveyGpsSeconds, kSurveyWeek);
    StatusFlags().fetch_or(kStatusGpsTimeKnown);
    win::ResetDeviceClock();
    SetSystemClock(kSurveyWeek, kSurveyGpsSeconds);
    win::OverridePowerStatus(win::PowerStatus{});  // on external power
  }
  ~SurveyScreenTest() override {
    Reset();
    ResetJobState();
    win::SetHostTimeForTest(std::nullopt);
    win::ResetDeviceClock();
  }
  static void Reset() {
    StopRawRecording();
    ResetSurveyState();
    StatusFlags().fetch_and(~(kStatusSurveyInitialised | kStatusGpsTimeKnown));
  }

  // The device's system clock reads this GPS week and second of week.
  void SetSystemClock(int16_t week, double seconds) {
    clockWeek_ = week;
    clockSeconds_ = seconds;
    const double unix = double(kGpsEpochUnixSeconds) + double(week) * double(kSecondsPerWeek) + seconds;
    win::SetHostTimeForTest(int64_t(unix * 1000.0));
  }
  void AdvanceSystemClock(double seconds) {
    double s = clockSeconds_ + seconds;
    int16_t week = clockWeek_;
    while (s >= double(kSecondsPerWeek)) {
      s -= double(kSecondsPerWeek);
      ++week;
    }
    SetSystemClock(week, s);
  }

  SurveyScreen* OpenSurvey() {
    auto* screen = new SurveyScreen();
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // The left-button signal, as the road page sends it and as the button's
  // click does.
  void Signal(uint16_t id) {
    if (auto* screen = Survey().currentScreen) {
      queue_.Push(gui::GuiMessage(gui::SignalTypeOf(id, gui::kSignalClicked).value(), int16_t(id), screen));
    }
    RunLoop();
  }
  void Left() { Signal(SurveyScreen::kLeftButtonId); }
  void Right() { Signal(SurveyScreen::kRightButtonId); }
  void Tick() {
    PushTick();
    RunLoop();
  }
  void Keys(std::initializer_list<int> keys) {
    for (int key : keys) PushKey(key);
    RunLoop();
  }

  // The texts of the survey screen's buttons ("" for an absent one).
  static std::string ButtonText(gui::GuiTextButton* button) { return button ? button->Text() : ""; }
  static void ExpectButtons(SurveyScreen* screen, const char* left, const char* right) {
    EXPECT_EQ(ButtonText(screen->LeftButton()), left);
    EXPECT_EQ(ButtonText(screen->RightButton()), right);
  }
  static std::string SiteSetting() { return ReadSettingText(setting::SurveySiteId); }

  int16_t clockWeek_ = 0;
  double clockSeconds_ = 0.0;
};

}  // namespace ostrel::testing
