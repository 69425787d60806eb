/*
 * Runs the periodic device monitor against a simulated device and checks which alarms it raises
 * and clears. Each test prepares power state, newest fix, GPS clock and settings, then calls
 * MonitorDeviceStatus directly or through Step, which advances the tick counter first. The monitor
 * remembers deadlines and power changes between runs, so the number and order of steps is part of
 * what a test says. This state is global, which is why the fixture resets it around each test.
 */
#include "frame/device/status_monitor.h"

#include <gtest/gtest.h>

#include "frame/device/alarms.h"
#include "frame/settings/settings_store.h"
#include "frame/window/tick_counter.h"
#include "geodesy/earth/status_flags.h"
#include "gis/survey/survey_state.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/screen/map_cursor.h"
#include "navigation/time/gps_clock.h"
#include "navigation/fix/position_fix.h"
#include "platform/win/power.h"

namespace ostrel {
namespace {

constexpr int16_t kFixWeek = 2300;
// The quarter second keeps the age of a fix off whole numbers; see NewestFix.
constexpr double kFixSeconds = 200000.25;

class StatusMonitorTest : public ::testing::Test {
 protected:
  // Starts on external power, without a fix and at a known tick, so that a test sets just what it
  // is about.
  void SetUp() override {
    ResetStatusMonitor();
    ResetAlarms();
    ResetSettingsToFactory();
    SetTickCounter(1000);
    OnExternalPower();
    GetFixHistory() = FixHistory{};
    StatusFlags().store(0);
  }
  // Cursor mode, the survey flag and the power override are undone here rather than in the tests,
  // so a failed ASSERT cannot leak them into the next one.
  void TearDown() override {
    win::ClearPowerStatusOverride();
    GetFixHistory() = FixHistory{};
    StatusFlags().store(0);
    SetMapCursorMode(false);
    SetSurveyRecordingActive(false);
    ResetSettingsToFactory();
  }

  // Replaces the system's answer until it is overridden again or cleared in TearDown, so the tests
  // do not depend on the machine's own power state.
  static void Power(uint8_t acLine, uint8_t batteryFlag, uint8_t percent) {
    win::PowerStatus status;
    status.acLineStatus = acLine;
    status.batteryFlag = batteryFlag;
    status.batteryLifePercent = percent;
    win::OverridePowerStatus(status);
  }
  static void OnExternalPower() { Power(win::kAcLineOnline, win::kBatteryFlagCharging, 90); }
  static void OnBattery(uint8_t percent = 80) { Power(win::kAcLineOffline, win::kBatteryFlagHigh, percent); }

  // A receiver fix in the history, with the GPS clock `age` seconds later.
  static void NewestFix(int32_t age, float pdop = 2.0f) {
    FixHistory& history = GetFixHistory();
    // Slot 0 is made the newest entry, and repeated calls overwrite the same fix.
    history.head = 0;
    history.slots[0].week = kFixWeek;
    history.slots[0].secondsOfWeek = kFixSeconds;
    history.slots[0].pdop = pdop;
    history.slots[0].valid = 1;
    // Sets one bit and leaves the other status flags alone.
    StatusFlags().fetch_or(kStatusReceiverPosition);
    // The clock counts from 200000 while the fix is at 200000.25, so the true difference is age -
    // 0.25: 14.75 s for 15 and 15.75 s for 16. That puts the two values on either side of the 15
    // second limit.
    StoreGpsClock(200000.0 + age, kFixWeek);
  }

  // One periodic step: the tick counter advances (one second of the GPS
  // clock), then the monitor runs.
  static void Step() {
    // The tick has to advance before the run, because a deadline equal to the current tick has not
    // passed yet.
    AdvanceTickCounter();
    MonitorDeviceStatus();
  }
};

TEST_F(StatusMonitorTest, CoverageAlarmNeedsAFixOlderThanFifteenSeconds) {
  WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
  NewestFix(15);
  MonitorDeviceStatus();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
  // With a fresh enough fix the run moves the deadline up to the current tick. Once the fix is too
  // old it stays where it is, and the next tick passes it.
  EXPECT_EQ(GetStatusMonitorState().coverageDeadline, ReadTickCounter());

  NewestFix(16);
  MonitorDeviceStatus();  // the deadline is now, not passed
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPoorCoverage));

  NewestFix(3);  // a fresh fix clears it
  MonitorDeviceStatus();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
}

TEST_F(StatusMonitorTest, CoverageAlarmAcrossAWeekBoundary) {
  WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
  NewestFix(0);
  // Replaces the time NewestFix stored but keeps its week. A week has 604800 s, so the age is 10 +
  // 20 = 30 s. Comparing the seconds alone would give a negative age and no alarm.
  GetFixHistory().slots[0].secondsOfWeek = 604790.0;  // 10 s before the week's end
  StoreGpsClock(20.0, kFixWeek + 1);                  // 30 s later
  MonitorDeviceStatus();
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPoorCoverage));
}

TEST_F(StatusMonitorTest, NoCoverageAlarmWhenSwitchedOffOrWithoutReceiverFix) {
  NewestFix(100);
  // Two steps, because a single one could end before the deadline has passed and would prove
  // nothing.
  Step();
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));  // GpsFixAlarmOn is 0

  WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
  StatusFlags().store(0);  // no receiver position decoded yet
  Step();
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
}

TEST_F(StatusMonitorTest, CursorModePostponesTheCoverageAlarmByFiveSteps) {
  WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
  NewestFix(30);
  SetMapCursorMode(true);
  // The run in cursor mode at tick 1000 puts the deadline five ticks ahead. Steps one to five
  // reach 1005 at the latest, which is not past it; the sixth reads 1006 and raises the alarm.
  MonitorDeviceStatus();
  SetMapCursorMode(false);
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage)) << "step " << i + 1;
  }
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPoorCoverage));
}

// A loss has to last three steps before it counts, and so does the return of power. While the loss
// goes on the alarm is raised once, not on each step.
TEST_F(StatusMonitorTest, PowerLostOnTheThirdStepOncePerLoss) {
  OnBattery();
  Step();
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPowerLost));
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPowerLost));
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kPowerLost), 1);

  OnExternalPower();
  Step();
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPowerLost));  // goes off on the third step with power
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPowerLost));

  // Power had been back for three steps, so this is a new loss and the count goes to 2.
  OnBattery();
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kPowerLost), 2);
}

// Steps from separate losses do not add up: four steps on battery, split by two with power, raise
// nothing. The third step in a row of the second loss does.
TEST_F(StatusMonitorTest, ShortPowerLossRaisesNothing) {
  OnBattery();
  Step();
  Step();
  OnExternalPower();
  Step();
  Step();
  OnBattery();
  Step();
  Step();
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kPowerLost), 0);
  Step();
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kPowerLost), 1);
}

TEST_F(StatusMonitorTest, LowBatteryBelowTenPercentOnBattery) {
  // Starts at a value other than 0, so that the reset to 0 on a low battery can be seen.
  WriteSetting(setting::BatteryAlarmState, int32_t{5});
  OnBattery(10);
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kLowBattery));
  EXPECT_EQ(ReadSetting(setting::BatteryAlarmState), 5);
  // The limit itself is not low: 10 percent raised nothing, 9 does on its first step, without the
  // three step delay of the power loss.
  OnBattery(9);
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kLowBattery));
  EXPECT_EQ(ReadSetting(setting::BatteryAlarmState), 0);
  OnBattery(80);
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kLowBattery));  // the monitor never clears it
}

TEST_F(StatusMonitorTest, UnknownBatteryStateIsNotALowBattery) {
  WriteSetting(setting::BatteryAlarmState, int32_t{5});
  const uint8_t unknownFlags[] = {win::kBatteryFlagUnknown, win::kBatteryFlagNoBattery, win::kBatteryFlagCharging};
  for (uint8_t flag : unknownFlags) {
    Power(win::kAcLineOffline, flag, 255);
    // Twelve steps per flag also rule out an alarm that would come with some delay.
    for (int i = 0; i < 12; ++i) Step();
  }
  Power(win::kAcLineOffline, win::kBatteryFlagHigh, 255);  // level not available
  Step();
  win::OverridePowerStatusFailure();  // counts as external power
  Step();
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kLowBattery), 0);
  EXPECT_EQ(ReadSetting(setting::BatteryAlarmState), 5);
}

TEST_F(StatusMonitorTest, NoLowBatteryOnExternalPower) {
  // A critical flag and 3 percent would both point to a low battery, but external power takes
  // precedence.
  Power(win::kAcLineOnline, win::kBatteryFlagCritical, 3);
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kLowBattery));
}

// The alarm follows the fix in both directions within one step: 5.0 is above the limit of 4.0 and
// raises it, 3.5 clears it. A limit of 0 switches the check off, so even 9.0 raises nothing.
TEST_F(StatusMonitorTest, PdopAlarmFollowsTheNewestFix) {
  WriteSetting(setting::PdopAlarmLimit, 4.0f);
  NewestFix(1, 5.0f);
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPdop));
  NewestFix(1, 3.5f);
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPdop));
  NewestFix(1, 9.0f);
  WriteSetting(setting::PdopAlarmLimit, 0.0f);  // off
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPdop));
}

TEST_F(StatusMonitorTest, RecordingSurveyWatchesExternalPower) {
  // A reference to the live flag words, so the checks below see what the monitor changed.
  auto& words = MapViewFlagWords();
  words[0] = 0x1001;
  words[1] = 0x1100;
  MonitorDeviceStatus();
  EXPECT_EQ(words[0].load(), 0x1001);  // no survey: untouched
  SetSurveyRecordingActive(true);
  MonitorDeviceStatus();
  // On external power with a survey recording, bit 0x1000 is cleared in both words and the other
  // bits survive.
  EXPECT_EQ(words[0].load(), 0x0001);
  EXPECT_EQ(words[1].load(), 0x0100);
}

}  // namespace
}  // namespace ostrel
