// The survey screen opened directly on the headless desktop, driven by the
// left-button signal, keys and periodic ticks while the device's system
// clock is moved by the test: stop-and-go timing, Cancel and Done, the
// kinematic buttons and header, static mode, the end of a GPS week, and
// the settings read out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gis/survey/site_id_counter.h"
#include "tests/screens/gis/survey_screen_fixture.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::kSurveyWeek;
using testing::SurveyScreenTest;

// Sets up a stop-and-go survey without initialisation, and is called before the screen opens. The
// interval is stored in eight bits, so it must stay within 0 to 255. The time on site goes into
// the survey state, not into SurveyTimeSetting.
void StopAndGo(int interval, int timeOnSite) {
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  WriteSetting(setting::SurveyControlSetting, kSurveyInitNone);
  WriteSetting(setting::SurveyRecordInterval, uint8_t(interval));
  Survey().occupationSeconds = int16_t(timeOnSite);
}

// Fractions of a second are cut, not rounded: 3661.9 is one hour, one minute and 1.9 seconds and
// reads 01:01:01. Negative and not-a-number times read as zero, and the hours stop at 999999, so
// the longest text needs 13 bytes with its terminator.
TEST(SurveyTimerText, NegativeHugeAndOddTimesStayInTheirBuffer) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{0.0, "00:00:00"},
               {-5.0, "00:00:00"},
               {3661.9, "01:01:01"},
               {59.99, "00:00:59"},
               {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
               {-std::numeric_limits<double>::infinity(), "00:00:00"},
               {1e300, "999999:00:00"}};
  for (const Case& c : cases) {
    char text[20];
    FormatSurveyTimer(c.seconds, text);
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
  // A present time below the start is taken to lie in the next week: 604800 - 604790 + 20 = 30.
  // The second call stays within one week and is a plain difference.
  EXPECT_DOUBLE_EQ(SecondsOfWeekSince(604790.0, 20.0), 30.0);
  EXPECT_DOUBLE_EQ(SecondsOfWeekSince(100.0, 130.0), 30.0);
}

TEST_F(SurveyScreenTest, StopAndGoLastsTheRecordingIntervalThenTheSiteMovesOn) {
  // The interval of 30 is longer than the time on site of 15, so the occupation is expected to
  // last 30 seconds.
  StopAndGo(30, 15);
  SurveyScreen* screen = OpenSurvey();
  EXPECT_TRUE(IsRawDataFileOpen());
  EXPECT_STREQ(screen->FileNameText(), "SURVEY.R00");
  EXPECT_TRUE(Survey().running);
  EXPECT_TRUE(IsSurveyRecordingActive());
  ExpectButtons(screen, "", "Cancel");
  EXPECT_STREQ(screen->TimerHeader(), "Remain");

  Left();
  EXPECT_TRUE(IsOccupationActive());
  EXPECT_EQ(ReadSetting(setting::SurveyTimeSetting), 30) << "the time on site is raised to the interval";
  // With no label on the left button, the right one stands in the middle of the display: 69
  // columns are free on both sides of 69 to 170.
  EXPECT_EQ(screen->RightButton()->Rect(), gui::GuiRect(69, 271, 170, 299));
  EXPECT_STREQ(screen->TimerText(), "00:00:30");

  // One second short of the interval the occupation must still run; the single second added
  // further down ends it.
  AdvanceSystemClock(29.0);
  Tick();
  EXPECT_TRUE(IsOccupationActive());
  EXPECT_STREQ(screen->TimerText(), "00:00:01");
  EXPECT_TRUE(Shows(screen->Rect(), "00:00:01", DataFieldValueFont()));
  EXPECT_STREQ(screen->SiteIdText(), "0001");

  AdvanceSystemClock(1.0);
  Tick();
  EXPECT_FALSE(IsOccupationActive());
  // The end of the occupation moves the site on by one, and the displayed ID, the stored setting
  // and the last ID in the survey state must agree on it.
  EXPECT_STREQ(screen->SiteIdText(), "0002");
  EXPECT_EQ(SiteSetting(), "0002");
  EXPECT_STREQ(Survey().lastSiteId, "0002");
  ExpectButtons(screen, "Log", "Done");
  // Now that both buttons have labels they share the row side by side, and the right one has left
  // its middle position.
  EXPECT_EQ(screen->LeftButton()->Rect(), gui::GuiRect(2, 271, 117, 299));
  EXPECT_EQ(screen->RightButton()->Rect(), gui::GuiRect(121, 271, 237, 299));
  EXPECT_EQ(desktop_->Focus(), screen->LeftButton());
  EXPECT_EQ(ReadSetting(setting::SurveyTimeSetting), 15) << "back to the time on site";
  EXPECT_TRUE(Shows(screen->SiteIdDisplay()->Rect(), "0002", gui::DefaultTextFont()));
  EXPECT_TRUE(Shows(screen->Rect(), "Log", gui::DefaultTextFont()));
}

TEST_F(SurveyScreenTest, CancelEndsTheOccupationAtOnceAndDoneClosesTheSurvey) {
  // Here the time on site, 15, is the longer of the two and sets the length, so 12 seconds remain
  // after 3.
  StopAndGo(10, 15);
  SurveyScreen* screen = OpenSurvey();
  Left();
  AdvanceSystemClock(3.0);
  Tick();
  EXPECT_STREQ(screen->TimerText(), "00:00:12");
  Right();  // Cancel
  EXPECT_FALSE(IsOccupationActive());
  // A cancelled occupation uses up its site ID just as a completed one does.
  EXPECT_STREQ(screen->SiteIdText(), "0002");
  ExpectButtons(screen, "Log", "Done");
  EXPECT_TRUE(IsRawDataFileOpen());

  Left();  // Log: the next occupation
  EXPECT_TRUE(IsOccupationActive());
  EXPECT_STREQ(screen->SiteIdText(), "0002");
  // The same button is pressed twice: the first press cancels the second occupation and moves the
  // site to 0003, and by the second press it has become Done and closes the survey.
  Right();
  Right();  // Done
  EXPECT_EQ(Survey().currentScreen, nullptr);
  EXPECT_FALSE(Survey().running);
  EXPECT_FALSE(IsSurveyRecordingActive());
  EXPECT_FALSE(IsRawDataFileOpen());
  EXPECT_EQ(SiteSetting(), "0003");
  EXPECT_NE(TopAs<NavPageScreen>(), nullptr) << "the current navigation page opens";
}

TEST_F(SurveyScreenTest, KinematicPausesWithTheElapsedTimer) {
  WriteSetting(setting::SurveyModeSetting, kSurveyKinematic);
  SurveyScreen* screen = OpenSurvey();
  EXPECT_STREQ(screen->TimerHeader(), "Elapsed");
  EXPECT_TRUE(Shows(screen->Rect(), "Elapsed", ListRowFont()));
  // The labels are already those of a running occupation, yet it is the next press on the left
  // button that starts one. That first press leaves the labels as they are.
  ExpectButtons(screen, "Pause", "Done");
  Left();
  EXPECT_TRUE(IsOccupationActive());
  ExpectButtons(screen, "Pause", "Done");
  // The timer counts upwards in this mode, and 65 seconds read as 00:01:05.
  AdvanceSystemClock(65.0);
  Tick();
  EXPECT_STREQ(screen->TimerText(), "00:01:05");
  EXPECT_STREQ(screen->SiteIdText(), "0001") << "no epochs recorded";
  Left();  // Pause
  EXPECT_FALSE(IsOccupationActive());
  ExpectButtons(screen, "Log", "Done");
  EXPECT_STREQ(screen->SiteIdText(), "0002");
  // The timer is set back to zero by the tick after the pause.
  Tick();
  EXPECT_STREQ(screen->TimerText(), "00:00:00");
  Right();  // Done ends the survey
  EXPECT_EQ(Survey().currentScreen, nullptr);
  EXPECT_FALSE(IsRawDataFileOpen());
}

TEST_F(SurveyScreenTest, FactoryInitModeZeroCountsAsNone) {
  WriteSetting(setting::SurveyModeSetting, kSurveyKinematic);
  // The test leaves this setting unwritten and relies on its starting value of 0. The assertion
  // stops the test if that value changes, since it would then no longer cover the case.
  ASSERT_EQ(ReadSetting(setting::SurveyControlSetting), 0);
  SurveyScreen* screen = OpenSurvey();
  ExpectButtons(screen, "Pause", "Done");
  Left();
  EXPECT_STREQ(screen->TimerHeader(), "Elapsed") << "no initialisation is timed";
  ExpectButtons(screen, "Pause", "Done");
  // A full hour is far beyond the timed occupations in these tests, so one that had been given an
  // end by mistake would have stopped.
  AdvanceSystemClock(3600.0);
  Tick();
  EXPECT_TRUE(IsOccupationActive()) << "an untimed occupation runs on";
}

TEST_F(SurveyScreenTest, KinematicWithTheBarIsTimedAndReturnsToNone) {
  WriteSetting(setting::SurveyModeSetting, kSurveyKinematic);
  WriteSetting(setting::SurveyControlSetting, kSurveyInitBar);
  // The two times differ so that the timer shows which one applies: 120 seconds for the bar read
  // as 00:02:00, where the time on site would give 00:00:15.
  Survey().occupationSeconds = 15;
  Survey().barOccupationSeconds = 120;
  SurveyScreen* screen = OpenSurvey();
  ExpectButtons(screen, "", "Cancel");
  Left();
  EXPECT_STREQ(screen->TimerHeader(), "Remain");
  EXPECT_STREQ(screen->TimerText(), "00:02:00");
  AdvanceSystemClock(119.0);
  Tick();
  EXPECT_TRUE(IsOccupationActive());
  AdvanceSystemClock(1.0);
  Tick();
  EXPECT_FALSE(IsOccupationActive());
  // The bar initialisation serves one occupation. When its time is up the setting falls back to
  // none, and the header changes from the remaining to the elapsed time.
  EXPECT_EQ(ReadSetting(setting::SurveyControlSetting), kSurveyInitNone);
  EXPECT_STREQ(screen->TimerHeader(), "Elapsed");
  ExpectButtons(screen, "Log", "Done");
}

TEST_F(SurveyScreenTest, StaticDoneLeavesTheMovingSiteAndTheTimerAtZero) {
  WriteSetting(setting::SurveyModeSetting, int16_t(7));  // damaged: static, written back
  WriteSettingText(setting::SurveySiteId, "BASE");
  SurveyScreen* screen = OpenSurvey();
  EXPECT_EQ(ReadSetting(setting::SurveyModeSetting), kSurveyStatic);
  EXPECT_TRUE(Shows(gui::GuiRect(0, 0, 239, 23), "Static Survey", gui::DefaultTextFont()));
  ExpectButtons(screen, "", "Done");
  Left();
  EXPECT_TRUE(IsOccupationActive());
  AdvanceSystemClock(600.0);
  Tick();
  EXPECT_STREQ(screen->TimerText(), "00:00:00") << "nothing feeds the observation monitor";
  EXPECT_STREQ(screen->SiteIdText(), "BASE");
  Keys({gui::kKeyLog});
  EXPECT_EQ(desktop_->TopWindow(), screen) << "no settings in static mode";
  Right();
  EXPECT_EQ(SiteSetting(), "????");
  EXPECT_FALSE(IsRawDataFileOpen());
}

TEST_F(SurveyScreenTest, TheTimerCountsOnAcrossTheEndOfTheWeek) {
  StopAndGo(30, 15);
  // The occupation starts ten seconds before the week ends. Twenty seconds later the clock reads
  // 10 in the next week, and 20 of the 30 seconds are gone. Subtracting the raw times would give a
  // negative number.
  SetSystemClock(kSurveyWeek, 604790.0);
  SurveyScreen* screen = OpenSurvey();
  Left();
  EXPECT_STREQ(screen->TimerText(), "00:00:30");
  AdvanceSystemClock(20.0);  // week 2301, 10 s
  Tick();
  EXPECT_TRUE(IsOccupationActive());
  EXPECT_STREQ(screen->TimerText(), "00:00:10");
  AdvanceSystemClock(10.0);
  Tick();
  EXPECT_FALSE(IsOccupationActive());
  EXPECT_STREQ(screen->SiteIdText(), "0002");
}

TEST_F(SurveyScreenTest, TheElapsedTimerCountsOnAcrossTheEndOfTheWeek) {
  WriteSetting(setting::SurveyModeSetting, kSurveyKinematic);
  SetSystemClock(kSurveyWeek, 604799.0);
  SurveyScreen* screen = OpenSurvey();
  Left();
  // One second is left in the old week and 59 have passed in the new one, which makes the 60
  // seconds shown.
  SetSystemClock(kSurveyWeek + 1, 59.0);
  Tick();
  EXPECT_STREQ(screen->TimerText(), "00:01:00");
}

TEST_F(SurveyScreenTest, WithoutGpsTimeTheLeftButtonDoesNothing) {
  StopAndGo(10, 15);
  SetGpsClock(0.5, kSurveyWeek);  // the first second of the week: no GPS time yet
  SurveyScreen* screen = OpenSurvey();
  Left();
  EXPECT_FALSE(IsOccupationActive());
  // The labels are still those from before an occupation, so the refused press has left the screen
  // as it was.
  ExpectButtons(screen, "", "Cancel");
}

TEST_F(SurveyScreenTest, KeysOpenTheSettingsAndTheNavigationPage) {
  StopAndGo(10, 15);
  SurveyScreen* screen = OpenSurvey();
  Keys({gui::kKeyLog});
  ASSERT_NE(TopAs<SurveySettingsScreen>(), nullptr);
  EXPECT_FALSE(IsSurveyRecordingActive()) << "opening the settings clears it";
  Keys({gui::kKeyEsc});
  EXPECT_EQ(desktop_->TopWindow(), screen) << "ESC returns to the open survey";

  Left();
  // Both keys are sent during the occupation, and both must be ignored for the survey screen to be
  // on top still.
  Keys({gui::kKeyPage, gui::kKeyLog});
  EXPECT_EQ(desktop_->TopWindow(), screen) << "not during a stop-and-go occupation";
  // The occupation has to end first, because the page key is refused while it runs.
  Right();  // Cancel
  Keys({gui::kKeyPage});
  EXPECT_NE(TopAs<NavPageScreen>(), nullptr);
  EXPECT_EQ(Survey().currentScreen, screen) << "the survey runs on beneath";
}

TEST_F(SurveyScreenTest, ArrowKeysAndTicksKeepTheNamedButtonFocused) {
  WriteSetting(setting::SurveyModeSetting, kSurveyKinematic);
  SurveyScreen* screen = OpenSurvey();
  Tick();
  EXPECT_EQ(desktop_->Focus(), screen->RightButton());
  // The arrow key changes both the desktop's focus and the index in the survey state, where 0 is
  // the left button and 1 the right. The checks compare the two, since they must not drift apart.
  Keys({gui::kKeyLeft});
  EXPECT_EQ(Survey().buttonFocus, 0);
  EXPECT_EQ(desktop_->Focus(), screen->LeftButton());
  Keys({gui::kKeyEnter});  // Log through the focused button
  EXPECT_TRUE(IsOccupationActive());
  Keys({gui::kKeyDown});
  EXPECT_EQ(desktop_->Focus(), screen->RightButton());
  EXPECT_EQ(Survey().buttonFocus, 1);
}

}  // namespace
}  // namespace ostrel
