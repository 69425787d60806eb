/*
 * Plants inputs in process-wide state, runs MonitorDeviceStatus, and reads back which alarms are
 * up and how often each was raised. Inputs are the fix history, GPS clock, tick counter, a power
 * status override, status flags and settings. Because deadlines and debounce counts live between
 * runs, most tests go through Step, which moves the tick counter before each run. The base fixture
 * resets that state around every test; a derived fixture adds a stored anchor and a current fix
 * for the distance alarm.
 */
#include "navigation/state/status_monitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "frame/base/atomic_section.h"
#include "frame/device/alarms.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/window/tick_counter.h"
#include "frame/base/status_flags.h"
#include "gis/survey/survey_state.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/screen/map_cursor.h"
#include "frame/time/gps_clock.h"
#include "navigation/fix/position_fix.h"
#include "platform/win/power.h"
#include "tests/support/maths_constants.h"
#include "tests/support/text_number.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kEarthRadius;

// The fix lies a quarter second past 200000 while NewestFix counts the clock from 200000.0, so the
// true age is `age` less 0.25: 15 gives 14.75 s and 16 gives 15.75 s, one on each side of the
// limit.
constexpr int16_t kFixWeek = 2300;
constexpr double kFixSeconds = 200000.25;

class StatusMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatusMonitor();
    ResetAlarms();
    ResetSettingsToFactory();
    SetTickCounter(1000);
    OnExternalPower();
    GetFixHistory() = FixHistory{};
    StatusFlags().store(0);
  }
  // SetUp does not touch cursor mode or survey recording, so a test that turns them on relies on
  // this to keep them from reaching the next one.
  void TearDown() override {
    win::ClearPowerStatusOverride();
    GetFixHistory() = FixHistory{};
    StatusFlags().store(0);
    SetMapCursorMode(false);
    SetSurveyRecordingActive(false);
    ResetSettingsToFactory();
  }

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
    // Overwrites slot 0 and points head at it, so a second call replaces the newest fix instead of
    // adding one. The receiver flag belongs to the setup: without it even a stale fix raises
    // nothing.
    FixHistory& history = GetFixHistory();
    history.head = 0;
    history.slots[0].week = kFixWeek;
    history.slots[0].secondsOfWeek = kFixSeconds;
    history.slots[0].pdop = pdop;
    history.slots[0].valid = 1;
    StatusFlags().fetch_or(kStatusReceiverPosition);
    StoreGpsClock(200000.0 + age, kFixWeek);
  }

  // One periodic step: the tick counter advances (one second of the GPS
  // clock), then the monitor runs.
  static void Step() {
    // The tick moves first, so a deadline set to "now" by the previous run is one tick in the past
    // when the monitor looks at it.
    AdvanceTickCounter();
    MonitorDeviceStatus();
  }
};

TEST_F(StatusMonitorTest, CoverageAlarmNeedsAFixOlderThanFifteenSeconds) {
  WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
  NewestFix(15);
  MonitorDeviceStatus();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
  // While the fix is fresh, each run pulls the deadline up to the current tick, here 1000.
  EXPECT_EQ(GetStatusMonitorState().coverageDeadline, ReadTickCounter());

  NewestFix(16);
  MonitorDeviceStatus();  // the deadline is now, not passed
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
  // Tick 1001 is past the deadline of 1000, so the alarm goes up one step after the fix became too
  // old.
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPoorCoverage));

  NewestFix(3);  // a fresh fix clears it
  MonitorDeviceStatus();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
}

TEST_F(StatusMonitorTest, CoverageAlarmAcrossAWeekBoundary) {
  WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
  NewestFix(0);
  // Seconds of the week alone would give 20 - 604790, a negative age and no alarm; with the week
  // counted, 10 + 20 = 30 s is over the limit.
  GetFixHistory().slots[0].secondsOfWeek = 604790.0;  // 10 s before the week's end
  StoreGpsClock(20.0, kFixWeek + 1);                  // 30 s later
  MonitorDeviceStatus();
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPoorCoverage));
}

TEST_F(StatusMonitorTest, NoCoverageAlarmWhenSwitchedOffOrWithoutReceiverFix) {
  NewestFix(100);
  Step();
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));  // GpsFixAlarmOn is 0

  WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
  // The stale fix is still in the history and the alarm is now switched on, so the cleared flag is
  // what keeps it quiet.
  StatusFlags().store(0);  // no receiver position decoded yet
  Step();
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
}

TEST_F(StatusMonitorTest, CursorModePostponesTheCoverageAlarmByFiveSteps) {
  WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
  NewestFix(30);
  SetMapCursorMode(true);
  // One run in cursor mode at tick 1000 puts the deadline at 1005. Steps one to five reach 1001 to
  // 1005, which is not yet past it; the sixth, at 1006, raises the alarm.
  MonitorDeviceStatus();
  SetMapCursorMode(false);
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage)) << "step " << i + 1;
  }
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPoorCoverage));
}

TEST_F(StatusMonitorTest, PowerLostOnTheThirdStepOncePerLoss) {
  OnBattery();
  Step();
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPowerLost));
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPowerLost));
  // Eight steps on battery in all still count as one loss.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kPowerLost), 1);

  OnExternalPower();
  Step();
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPowerLost));  // goes off on the third step with power
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPowerLost));

  OnBattery();
  // Power came back in between, so the count starts anew and the third step raises the alarm a
  // second time.
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kPowerLost), 2);
}

TEST_F(StatusMonitorTest, ShortPowerLossRaisesNothing) {
  OnBattery();
  Step();
  Step();
  // Two steps with power are too few to clear an alarm but enough to restart the loss count.
  // Otherwise the 2 + 2 steps on battery would add up to four and raise it.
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
  // A nonzero value planted so that the monitor's write of 0, made when it raises the alarm, can
  // be seen. At exactly 10 percent it stays 5.
  WriteSetting(setting::BatteryAlarmState, int32_t{5});
  OnBattery(10);
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kLowBattery));
  EXPECT_EQ(ReadSetting(setting::BatteryAlarmState), 5);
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
    for (int i = 0; i < 12; ++i) Step();
  }
  // Here the battery flag is a known one and just the level is missing. Taken as a signed byte,
  // 255 would be -1 and fall below ten.
  Power(win::kAcLineOffline, win::kBatteryFlagHigh, 255);  // level not available
  Step();
  win::OverridePowerStatusFailure();  // counts as external power
  Step();
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kLowBattery), 0);
  EXPECT_EQ(ReadSetting(setting::BatteryAlarmState), 5);
}

TEST_F(StatusMonitorTest, NoLowBatteryOnExternalPower) {
  // The line status decides: neither the critical flag nor 3 percent matters while external power
  // is on.
  Power(win::kAcLineOnline, win::kBatteryFlagCritical, 3);
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kLowBattery));
}

TEST_F(StatusMonitorTest, PdopAlarmFollowsTheNewestFix) {
  WriteSetting(setting::PdopAlarmLimit, 4.0f);
  NewestFix(1, 5.0f);
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPdop));
  NewestFix(1, 3.5f);
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPdop));
  NewestFix(1, 9.0f);
  // A limit of 0 must not be read as a threshold, or a PDOP of 9.0 would exceed it.
  WriteSetting(setting::PdopAlarmLimit, 0.0f);  // off
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPdop));
}

TEST_F(StatusMonitorTest, RecordingSurveyWatchesExternalPower) {
  auto& words = MapViewFlagWords();
  words[0] = 0x1001;
  words[1] = 0x1100;
  MonitorDeviceStatus();
  EXPECT_EQ(words[0].load(), 0x1001);  // no survey: untouched
  SetSurveyRecordingActive(true);
  MonitorDeviceStatus();
  // With external power on, bit 0x1000 is cleared in both words and the other bits are kept:
  // 0x1001 becomes 0x0001 and 0x1100 becomes 0x0100.
  EXPECT_EQ(words[0].load(), 0x0001);
  EXPECT_EQ(words[1].load(), 0x0100);
}

// The anchor check: an anchor at 48 N 11 E with the 100 ft row (30.48 m).
class AnchorCheckTest : public StatusMonitorTest {
 protected:
  static constexpr double kAnchorLat = 48.0 * kDeg;
  static constexpr double kAnchorLon = 11.0 * kDeg;

  void SetUp() override {
    // Must come first: it resets the settings to factory values and would wipe the anchor written
    // below.
    StatusMonitorTest::SetUp();
    WriteSetting(setting::DistanceUnits, int32_t{1});
    WriteSetting(setting::AnchorLatitude, float(kAnchorLat));
    WriteSetting(setting::AnchorLongitude, float(kAnchorLon));
    // This setting holds the radius in metres (100 x 0.3048), while AnchorAlarmDistance holds the
    // row number.
    WriteSetting(setting::AnchorAlarmState, 30.48f);
    WriteSetting(setting::AnchorAlarmDistance, int32_t{2});
  }
  void TearDown() override {
    ClearFix();
    StatusMonitorTest::TearDown();
  }
  // The current fix `north` metres north of the anchor.
  static void FixAt(double north) {
    AtomicSection atomic;
    PositionFix& fix = GetCurrentFixBlock().fix;
    fix = PositionFix{};
    // Metres along a meridian divided by the earth's radius give radians, and the longitude is
    // unchanged, so the distance to the anchor is `north` itself.
    fix.latitude = kAnchorLat + north / kEarthRadius;
    fix.longitude = kAnchorLon;
    fix.valid = 1;
  }
  static void ClearFix() {
    AtomicSection atomic;
    GetCurrentFixBlock() = CurrentFixBlock{};
  }
};

TEST_F(AnchorCheckTest, RaisesOnceAndClearsOnceOnAWalkAwayAndBack) {
  std::string transitions;
  bool was = false;
  // The anchor is stored as floats, whose step near 0.84 rad is about 0.4 m on the ground. The
  // distances nearest the 30.48 m limit, 29 and 32, stay more than a metre clear of it.
  for (double north : {0.0, 10.0, 25.0, 29.0, 32.0, 40.0, 80.0, 35.0, 28.0, 5.0, 0.0}) {
    FixAt(north);
    Step();
    const bool now = IsAlarmActive(AlarmKind::kAnchor);
    // Any further flicker would append another entry and break the exact comparison below.
    if (now != was) transitions += now ? "raised@" + std::to_string(int(north)) + " " : "cleared@" + std::to_string(int(north));
    was = now;
  }
  EXPECT_EQ(transitions, "raised@32 cleared@28");
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kAnchor), 1) << "one pending copy: shown once";
}

TEST_F(AnchorCheckTest, AlarmIsTitledAnchorAndNamesTheRow) {
  FixAt(100.0);
  Step();
  const AlarmRecord* alarm = FindAlarm(AlarmKind::kAnchor, 0);
  ASSERT_NE(alarm, nullptr);
  EXPECT_STREQ(alarm->title, "ANCHOR");
  EXPECT_STREQ(alarm->text, "MOVED MORE THAN 100ft FROM ANCHOR");
  EXPECT_EQ(std::string(GetUiMessage(testing::TextNumber(662))), "MOVED MORE THAN %s FROM ANCHOR");
}

TEST_F(AnchorCheckTest, WithoutAFixTheAlarmStaysAsItIs) {
  FixAt(100.0);
  Step();
  // Checked in both states: a raised alarm stays raised and a cleared one stays cleared.
  ClearFix();
  Step();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kAnchor));
  FixAt(0.0);
  Step();
  ClearFix();
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kAnchor));
}

TEST_F(AnchorCheckTest, OffOrADamagedAnchorClearsTheAlarmAndRaisesNothing) {
  FixAt(100.0);
  Step();
  ASSERT_TRUE(IsAlarmActive(AlarmKind::kAnchor));
  WriteSetting(setting::AnchorAlarmDistance, int32_t{0});
  ClearFix();  // switching off needs no fix
  Step();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kAnchor));

  FixAt(100.0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Damage {
    int32_t row;
    float latitude;
    float radius;
  };
  // Each entry damages one value of a good setup: an unknown row, a latitude that is NaN or beyond
  // a quarter turn (4.0 rad), a radius that is NaN or negative. The fix is 100 m off, so an intact
  // anchor would raise the alarm.
  for (const Damage& d : {Damage{7, float(kAnchorLat), 30.48f}, Damage{2, nan, 30.48f}, Damage{2, 4.0f, 30.48f},
                          Damage{2, float(kAnchorLat), nan}, Damage{2, float(kAnchorLat), -5.0f}}) {
    WriteSetting(setting::AnchorAlarmDistance, d.row);
    WriteSetting(setting::AnchorLatitude, d.latitude);
    WriteSetting(setting::AnchorAlarmState, d.radius);
    Step();
    EXPECT_FALSE(IsAlarmActive(AlarmKind::kAnchor)) << d.row << " " << d.latitude << " " << d.radius;
  }
}

TEST_F(AnchorCheckTest, AnchorPositionIsTwoFloatsInTheFourByteFields) {
  const float latitude = 0.8377580f;
  WriteSetting(setting::AnchorLatitude, latitude);
  int32_t word = ReadSetting(setting::AnchorPositionA);
  float back = 0.0f;
  // Copies the bits; a conversion from int32_t to float would change the value.
  std::memcpy(&back, &word, sizeof back);
  EXPECT_EQ(back, latitude);
  // Pins the place of the field in the stored settings, so moving it shows up here.
  EXPECT_EQ(setting::AnchorLongitude.offset, 288);
}

}  // namespace
}  // namespace ostrel
