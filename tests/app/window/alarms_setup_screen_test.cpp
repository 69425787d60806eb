// The setup menu's Alarms screen and its PDOP popup through the real kit,
// and the arrival distance it sets at work: chosen by keys, then the
// simulator drives a Goto to a waypoint 200 m ahead through the periodic
// step until the arrival pop-up shows, once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frame/device/alarms.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "app/window/periodic_step.h"
#include "frame/window/tick_counter.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/state/navigation_state.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/simulator.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/win/beep.h"
#include "platform/win/power.h"
#include "screens/nav/alarms/alarm_pickers.h"
#include "screens/nav/alarms/alarm_window.h"
#include "screens/nav/alarms/alarms_setup_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;

// Radians per degree. Positions in the goto test are in radians, so 46.5 degrees becomes about
// 0.8116.
constexpr double kDeg = 0.017453292519943295;

// Tests open the setup screen over a plain page, then play a sequence of keys and callbacks. A
// callback runs between two keys, so it can inspect a popup while that popup is still open.
// Results are read back from the settings store and from whichever window is then on top.
class AlarmsSetupTest : public NavScreenTest {
 protected:
  AlarmsSetupTest() {
    page_ = new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin);
    desktop_->Add(page_, false);
  }

  // Runs the message loop before returning, so the screen has handled its opening messages when a
  // test looks at it or sends keys.
  AlarmsSetupScreen* Open() {
    auto* screen = new AlarmsSetupScreen;
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // Null when the top window is of another type, so a test must check the result before using it.
  PdopEntryScreen* Pdop() const { return dynamic_cast<PdopEntryScreen*>(desktop_->TopWindow()); }

  // Lies beneath the setup screen. Finding it on top again shows that the setup screen has closed.
  BasicScreen* page_;
};

TEST_F(AlarmsSetupTest, ListsArrivalAbovePdop) {
  AlarmsSetupScreen* screen = Open();
  EXPECT_EQ(screen->Rect(), gui::GuiRect(0, 0, 239, 319));
  EXPECT_STREQ(screen->Caption()->Text(), "Alarms");
  const std::vector<gui::GuiWidget*> rows = screen->List()->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->Id(), AlarmsSetupScreen::kArrivalEntry);
  EXPECT_EQ(rows[1]->Id(), AlarmsSetupScreen::kPdopEntry);
  EXPECT_TRUE(ShowsText(rows[0]->Rect(), "Arrival", ListRowFont()));
  EXPECT_TRUE(ShowsText(rows[1]->Rect(), "PDOP", ListRowFont()));
  // The other tests count keys from this starting row: Enter alone opens Arrival, while Down then
  // Enter opens PDOP.
  EXPECT_EQ(screen->List()->CurrentIndex(), 0);
  EXPECT_EQ(screen->Highlighted(), AlarmsSetupScreen::kArrivalEntry);
}

TEST_F(AlarmsSetupTest, HalfAMileWithMilesAndFeetStoresItsMetresAndReturns) {
  WriteSetting(setting::DistanceUnits, int32_t{1});
  Open();
  Play({K(gui::kKeyEnter),
        [&] {
          // Runs with the picker open. The Down pushed at the end of this callback is the first of
          // five, the other four following it in the sequence, so the highlight goes from row 0 to
          // row 5.
          auto* picker = dynamic_cast<AlarmDistancePicker*>(desktop_->TopWindow());
          ASSERT_NE(picker, nullptr);
          EXPECT_STREQ(picker->Caption()->Text(), "Arrival");
          EXPECT_TRUE(ShowsText(picker->List()->Rows()[5]->Rect(), "0.5mi", ListRowFont()));
          PushKey(gui::kKeyDown);
        },
        K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter)});
  EXPECT_EQ(ReadSetting(setting::ArrivalAlarmDistance), 5);
  // Half a mile is 0.5 * 1609.344 = 804.672 m. The row index and the distance in metres are two
  // separate settings, and a choice must write both.
  EXPECT_EQ(ReadSetting(setting::ArrivalAlarmState), 804.672f);
  EXPECT_EQ(desktop_->TopWindow(), page_) << "back to the screen that opened it";
}

TEST_F(AlarmsSetupTest, CancellingThePickerChangesNothingAndStays) {
  WriteSetting(setting::ArrivalAlarmDistance, int32_t{3});
  // 300 ft in metres, so that both settings start with values a wrongly stored row would change.
  WriteSetting(setting::ArrivalAlarmState, 91.44f);
  AlarmsSetupScreen* screen = Open();
  // Down moves the highlight off the stored row before each cancelling key, so a picker that
  // stored on closing would be caught. The setup screen stays open, which lets the next round
  // start with Enter again.
  for (int key : {gui::kKeyEsc, gui::kKeyPage, 12}) {
    Play({K(gui::kKeyEnter), K(gui::kKeyDown), K(key)});
    EXPECT_EQ(ReadSetting(setting::ArrivalAlarmDistance), 3) << key;
    EXPECT_EQ(ReadSetting(setting::ArrivalAlarmState), 91.44f);
    EXPECT_EQ(desktop_->TopWindow(), screen);
  }
}

TEST_F(AlarmsSetupTest, PdopPopupShowsTheStoredLimitAndStoresAnEntry) {
  WriteSetting(setting::PdopAlarmLimit, 7.0f);
  AlarmsSetupScreen* screen = Open();
  Play({K(gui::kKeyDown), K(gui::kKeyEnter),
        [&] {
          PdopEntryScreen* popup = Pdop();
          ASSERT_NE(popup, nullptr);
          EXPECT_EQ(popup->Rect(), gui::GuiRect(34, 100, 205, 219));
          EXPECT_STREQ(popup->Caption()->Text(), "PDOP");
          // The limit fills a field of two digits, so 7 shows with a leading zero.
          EXPECT_STREQ(popup->Field()->Text(), "07");
          EXPECT_TRUE(popup->Field()->IsEditing());
          EXPECT_EQ(desktop_->Focus(), popup->Field());
          EXPECT_TRUE(ShowsText(popup->ClientRect(), "Range (0 - 99)", DefaultTextFont()));
          // The first of two zeros; the one played next completes "00" before Enter.
          PushKey('0', gui::kKeyCharacterMark);
        },
        C('0'), K(gui::kKeyEnter)});
  EXPECT_EQ(ReadSetting(setting::PdopAlarmLimit), 0.0f) << "0: the alarm off";
  EXPECT_EQ(desktop_->TopWindow(), screen) << "the setup screen stays";

  // The highlight is still on the PDOP row, so Enter alone opens the popup again.
  Play({K(gui::kKeyEnter), C('4'), C('2'), K(gui::kKeyEnter)});
  EXPECT_EQ(ReadSetting(setting::PdopAlarmLimit), 42.0f);
  Play({K(gui::kKeyEnter), C('9'), C('9'), K(gui::kKeyEsc)});
  EXPECT_EQ(ReadSetting(setting::PdopAlarmLimit), 42.0f) << "ESC stores nothing";
  EXPECT_EQ(desktop_->TopWindow(), screen);
}

TEST_F(AlarmsSetupTest, StoredLimitsOutsideTheFieldAreBroughtIntoIt) {
  struct Case {
    float stored;
    int shown;
  };
  // Fractions are cut, not rounded: 7.9 gives 7. Finite values are held to 0 - 99, even 1e30,
  // which no int could hold. NaN gives 0, and so does infinity, which is not treated as a large
  // value and brought to 99.
  for (const Case& c : {Case{7.9f, 7}, Case{99.0f, 99}, Case{150.0f, 99}, Case{1e30f, 99}, Case{-3.0f, 0},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0},
                        Case{std::numeric_limits<float>::infinity(), 0}}) {
    WriteSetting(setting::PdopAlarmLimit, c.stored);
    EXPECT_EQ(PdopEntryScreen::StoredLimit(), c.shown) << c.stored;
  }
}

// The range and the hint that 0 is off show whole in every language.
TEST_F(AlarmsSetupTest, ThePdopPopupsTextsShowWholeInEveryLanguage) {
  testing::EveryLanguage([&](int language) {
    auto* popup = new PdopEntryScreen(5, page_);
    desktop_->Add(popup, true);
    RunLoop();
    desktop_->DrawInvalid();
    EXPECT_TRUE(ShowsText(popup->Rect(), GetUiMessage(959), DefaultTextFont())) << language;
    // Each language gets a popup of its own, and the loop runs after Destroy so the old one is
    // dealt with before the next is built.
    popup->Destroy();
    RunLoop();
  });
}

TEST_F(AlarmsSetupTest, AFieldThatReadsAsNoNumberShowsTheRangeBoxAndEditsAgain) {
  auto* popup = new PdopEntryScreen(5, page_);
  desktop_->Add(popup, true);
  RunLoop();
  // Blanks leave no digits to read as a number. The text is set directly because the test is about
  // how the popup handles it, not about typing.
  popup->Field()->SetTextAndMask("  ", "nn");
  bool boxShown = false;
  Play({[&] {
          // The message for a finished edit is pushed by hand with the field as its source, so the
          // popup reads the blank text.
          gui::GuiMessage ended(kMsgFieldEdited, gui::kKeyEnter, popup);
          ended.source = popup->Field();
          queue_.Push(ended);
        },
        [&] {
          // Noted in a flag and checked after the sequence, because the Enter pushed below closes
          // the box.
          boxShown = dynamic_cast<MessageBoxWindow*>(desktop_->TopWindow()) != nullptr;
          EXPECT_TRUE(ShowsText(gui::GuiRect(23, 50, 215, 272), "(0 - 99)", DefaultTextFont()));
          PushKey(gui::kKeyEnter);
        }});
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(desktop_->TopWindow(), popup);
  EXPECT_TRUE(popup->Field()->IsEditing());
  // The 5 given to the constructor only fills the field; it does not reach the setting either.
  EXPECT_EQ(ReadSetting(setting::PdopAlarmLimit), 0.0f) << "factory value kept";
}

// The arrival distance chosen by keys, then the simulator heading north at
// 10 m/s on a Goto to a waypoint 200 m ahead, each periodic step as the
// program runs it: the pop-up comes when the waypoint is 100 ft away, once.
TEST_F(AlarmsSetupTest, ArrivalChosenHereRaisesThePopupOnceOnASimulatedGoto) {
  // Fixed battery readings keep the run independent of the machine's own power state. The override
  // is removed at the end.
  win::OverrideBattery(90, true);
  WriteSetting(setting::DistanceUnits, int32_t{1});
  Open();
  Play({K(gui::kKeyEnter), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter)});  // "100ft"
  ASSERT_EQ(ReadSetting(setting::ArrivalAlarmDistance), 2);
  ASSERT_FLOAT_EQ(ReadSetting(setting::ArrivalAlarmState), 30.48f);
  ASSERT_EQ(desktop_->TopWindow(), page_);

  // The waypoint store, goto, navigation state and periodic step are shared by the whole program,
  // so they are reset before the first fix and again after the run.
  WaypointStore::Validate(2);
  InstallNavigationTargetReceivers();
  InitNavigationState(2);
  ClearGoto();
  ResetPeriodicStep();
  SetTickCounter(1000);
  const double lat = 46.5 * kDeg, lon = 7.25 * kDeg;
  PositionFix start{};
  start.latitude = lat;
  start.longitude = lon;
  start.week = 2300;
  start.secondsOfWeek = 200000.0;
  start.fixMode = 3;
  start.valid = 1;
  // The clock gets the same week and second as the starting fix, so the two agree.
  StoreGpsClock(200000.0, 2300);
  ProcessNewFix(start, FixHeader{}, VelocityRecord{});
  WaypointRecord target{};
  // The name is padded with blanks to its full width; the six letters are then copied in without a
  // terminator.
  std::memset(target.name, ' ', sizeof target.name);
  std::memcpy(target.name, "SUMMIT", 6);
  // An arc of 200 m divided by the earth's radius in metres gives radians. The longitude is
  // unchanged, so the waypoint lies due north, where the simulator's heading of 0 leads.
  target.latitude = lat + 200.0 / 6371000.0;
  target.longitude = lon;
  target.status = kWaypointInUse;
  ASSERT_EQ(WaypointStore::Put(target, 12), 1);
  ASSERT_EQ(CreateSimulatorRoute(kSimulatorUserHeading, 10.0f, 0.0f, true), 1);
  ASSERT_EQ(StartGoto(12), 1);

  win::ResetBeepCount();
  int popups = 0;
  int stepOfPopup = -1;
  AlarmWindow* shown = nullptr;
  for (int step = 0; step < 40; ++step) {
    RunPeriodicStep();
    RunLoop();
    auto* popup = dynamic_cast<AlarmWindow*>(desktop_->Find(kAlarmWindowId));
    // The popup is closed by a key in the step that finds it, so one found in a later step would
    // be a new popup and raise the count.
    if (!popup) continue;
    ++popups;
    if (popups == 1) {
      stepOfPopup = step;
      shown = popup;
      EXPECT_EQ(popup->Kind(), AlarmKind::kArrival);
      EXPECT_EQ(popup->Subject(), 12);
      EXPECT_STREQ(popup->TextBox()->Text(), "WITHIN 100ft OF SUMMIT");
      const gui::GuiRect box = popup->TextBox()->Rect();
      EXPECT_TRUE(ShowsText(box, "WITHIN 100ft", popup->TextBox()->Font()));
      EXPECT_TRUE(ShowsText(box, "SUMMIT", popup->TextBox()->Font()));
      PositionFix now{};
      FixHeader header{};
      GetCurrentFix(now, header);
      // Only the latitude matters on this northward run; the difference in radians times the
      // radius gives the metres left.
      const double left = (target.latitude - now.latitude) * 6371000.0;
      EXPECT_LT(left, 30.48) << "within the distance";
      // The popup may come late by less than 7.5 m, so between 22.98 and 30.48 m must remain.
      EXPECT_GT(left, 30.48 - 7.5) << "on the first step within it";
      Key(gui::kKeyEnter);
      ASSERT_EQ(desktop_->Find(kAlarmWindowId), nullptr) << "a key closes it";
    }
  }
  EXPECT_EQ(popups, 1) << "once, though the goto goes on past the waypoint";
  EXPECT_EQ(win::BeepCount(), 1u) << "with the factory beeper setting";
  // About 169.5 m must be covered first, some 17 s at 10 m/s, so a popup in the first 21 steps
  // would be too early.
  EXPECT_GT(stepOfPopup, 20);
  EXPECT_NE(shown, nullptr);
  // Closing the window does not end the alarm: it is still active after the last step.
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kArrival));
  StopSimulator();
  ClearGoto();
  InitNavigationState(2);
  WaypointStore::Validate(2);
  StatusFlags().store(0);
  ResetPeriodicStep();
  win::ClearPowerStatusOverride();
}

}  // namespace
}  // namespace ostrel
