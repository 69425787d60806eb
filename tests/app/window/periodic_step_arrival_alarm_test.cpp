// The arrival distance chosen on the Alarms setup screen at work: the
// simulator drives a Goto to a waypoint 200 m ahead through the periodic
// step until the arrival pop-up shows, once.
#include "app/window/periodic_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/device/alarms.h"
#include "frame/settings/settings_store.h"
#include "frame/window/tick_counter.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/state/navigation_state.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/simulator.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"
#include "platform/win/beep.h"
#include "platform/win/power.h"
#include "screens/nav/alarms/alarm_window.h"
#include "tests/screens/nav/alarms/alarms_setup_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using AlarmsSetupTest = testing::AlarmsSetupFixture;

using testing::kDeg;

// The arrival distance chosen by keys, then the simulator heading north at
// 10 m/s on a Goto to a waypoint 200 m ahead, each periodic step as the
// program runs it: the pop-up comes when the waypoint is 100 ft away, once.
TEST_F(AlarmsSetupTest, ArrivalChosenHereRaisesThePopupOnceOnASimulatedGoto) {
  win::OverrideBattery(90, true);
  WriteSetting(setting::DistanceUnits, int32_t{1});
  Open();
  Play({K(gui::kKeyEnter), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter)});  // "100ft"
  ASSERT_EQ(ReadSetting(setting::ArrivalAlarmDistance), 2);
  ASSERT_FLOAT_EQ(ReadSetting(setting::ArrivalAlarmState), 30.48f);
  ASSERT_EQ(desktop_->TopWindow(), page_);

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
  StoreGpsClock(200000.0, 2300);
  ProcessNewFix(start, FixHeader{}, VelocityRecord{});
  WaypointRecord target{};
  std::memset(target.name, ' ', sizeof target.name);
  std::memcpy(target.name, "SUMMIT", 6);
  target.latitude = lat + 200.0 / testing::kEarthRadius;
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
      const double left = (target.latitude - now.latitude) * testing::kEarthRadius;
      EXPECT_LT(left, 30.48) << "within the distance";
      EXPECT_GT(left, 30.48 - 7.5) << "on the first step within it";
      Key(gui::kKeyEnter);
      ASSERT_EQ(desktop_->Find(kAlarmWindowId), nullptr) << "a key closes it";
    }
  }
  EXPECT_EQ(popups, 1) << "once, though the goto goes on past the waypoint";
  EXPECT_EQ(win::BeepCount(), 1u) << "with the factory beeper setting";
  EXPECT_GT(stepOfPopup, 20);
  EXPECT_NE(shown, nullptr);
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
