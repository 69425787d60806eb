// The window timer: kit timers every 50 ms, the periodic step every 14th
// tick, the power-off countdown, and the map-cursor keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "frame/texts/text_ids.h"
#include "mapview/screen/hardware_keys.h"
#include "app/window/periodic_step.h"
#include "frame/window/tick_counter.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/simulator.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/win/beep.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/alarms/alarm_window.h"
#include "screens/nav/alarms/pending_alarms.h"
#include "screens/nav/alarms/power_off_alarm_window.h"
#include "frame/language/ui_messages.h"
#include "tests/app/window/main_window_fixture.h"
#include "tests/support/maths_constants.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace {

using gui::GuiMessage;
using testing::MainWindowTest;

class PeriodicStepTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(win::SetTimer(window_, 1, 50));
    SetTickCounter(100);
  }

  int PowerOffWindows() const {
    return int(std::count_if(desktop_->Children().begin(), desktop_->Children().end(), [](gui::GuiWidget* w) {
      return dynamic_cast<PowerOffAlarmWindow*>(w) != nullptr;
    }));
  }
  static bool HasPeriodic(const std::vector<GuiMessage>& kit) {
    return std::any_of(kit.begin(), kit.end(), [](const GuiMessage& m) {
      return m.type == gui::kMsgPeriodic && m.parameter == 0 && m.target == nullptr;
    });
  }
  static bool HasAlarmDisplay(const std::vector<GuiMessage>& kit) {
    return std::any_of(kit.begin(), kit.end(), [](const GuiMessage& m) {
      return m.type == kMsgAlarmListChanged && m.parameter == int16_t(kAlarmsScreenId);
    });
  }
};

TEST_F(PeriodicStepTest, EveryFourteenthTickIsAPeriodicStep) {
  Ticks(13);
  EXPECT_EQ(GetTimerTickCount(), 13);
  EXPECT_EQ(GetTickCounter(), 100u);
  EXPECT_FALSE(HasPeriodic(TakeKit()));
  Tick();
  EXPECT_EQ(GetTimerTickCount(), 0);
  EXPECT_EQ(GetTickCounter(), 101u);
  std::vector<GuiMessage> kit = TakeKit();
  EXPECT_TRUE(HasPeriodic(kit));
  EXPECT_TRUE(HasAlarmDisplay(kit)) << "on external power the pending alarms are shown";
  Ticks(14);
  EXPECT_EQ(GetTickCounter(), 102u);
}

// A kit timer counts from the tick it was started in, also when the window
// timer sleeps through idle ticks then (it comes in time for the kit timer).
TEST_F(PeriodicStepTest, KitTimersCountEveryTick) {
  gui::GuiWidget* owner = desktop_.get();
  for (int idleTicks : {0, 5}) {
    Ticks(idleTicks);
    queue_->SetTimer(owner, 7, 3, 0);
    Ticks(2);
    EXPECT_TRUE(TakeKit().empty()) << idleTicks;
    Tick();
    std::vector<GuiMessage> kit = TakeKit();
    ASSERT_EQ(kit.size(), 1u) << idleTicks;
    EXPECT_EQ(kit[0].type, gui::kMsgPeriodic);
    EXPECT_EQ(kit[0].parameter, 7);
    EXPECT_EQ(kit[0].target, owner);
  }
  EXPECT_EQ(GetTimerTickCount(), 11);
  Ticks(3);
  EXPECT_TRUE(HasPeriodic(TakeKit())) << "the step is still the 14th tick";
}

// Idle, the program is not woken for ticks without work: the window timer
// comes once per periodic step, and the steps keep their 700 ms.
TEST_F(PeriodicStepTest, IdleTheWindowTimerComesOncePerStep) {
  Tick();  // the first timer message starts the count
  EXPECT_EQ(Ticks(27), 2);
  EXPECT_EQ(GetTickCounter(), 102u);
  EXPECT_EQ(GetTimerTickCount(), 0);
}

TEST_F(PeriodicStepTest, HeldKeyOnTheMapPagePausesThePeriodicMessage) {
  WriteSetting(setting::NavPageIndex, int32_t{1});
  KeyDown(win::kVkLeft);
  Ticks(14);
  EXPECT_FALSE(HasPeriodic(TakeKit()));
  EXPECT_EQ(GetTickCounter(), 101u) << "the step itself still runs";
  KeyUp(win::kVkLeft);
  Ticks(14);
  EXPECT_TRUE(HasPeriodic(TakeKit()));
  WriteSetting(setting::NavPageIndex, int32_t{0});
  KeyDown(win::kVkLeft);
  Ticks(14);
  EXPECT_TRUE(HasPeriodic(TakeKit())) << "other pages keep it while a key is held";
}

TEST_F(PeriodicStepTest, MapUpdateWithholdsThePeriodicMessage) {
  SetMapUpdateActive(true);
  Ticks(14);
  EXPECT_FALSE(HasPeriodic(TakeKit()));
  SetMapUpdateActive(false);
}

TEST_F(PeriodicStepTest, NearlyEmptyBatteryOpensThePowerOffWindowOnce) {
  Power(win::kAcLineOffline, win::kBatteryFlagCritical, 1);  // 10 permille
  Ticks(14);
  EXPECT_TRUE(IsPowerOffWarningShown());
  EXPECT_EQ(PowerOffWindows(), 1);
  EXPECT_FALSE(HasAlarmDisplay(TakeKit()));
  Ticks(28);
  EXPECT_EQ(PowerOffWindows(), 1);
}

TEST_F(PeriodicStepTest, UnknownBatteryNeverStartsThePowerOff) {
  for (uint8_t flag : {win::kBatteryFlagUnknown, win::kBatteryFlagNoBattery, win::kBatteryFlagCharging}) {
    Power(win::kAcLineOffline, flag, 0);
    Ticks(14);
    EXPECT_FALSE(IsPowerOffWarningShown()) << int(flag);
    EXPECT_TRUE(HasAlarmDisplay(TakeKit()));
  }
  EXPECT_EQ(PowerOffWindows(), 0);
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kLowBattery));
}

TEST_F(PeriodicStepTest, BatteryAboveTenPermilleShowsAlarmsInstead) {
  Power(win::kAcLineOffline, win::kBatteryFlagCritical, 2);
  Ticks(14);
  EXPECT_FALSE(IsPowerOffWarningShown());
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kLowBattery)) << "the status monitor ran";
}

// The countdown counts the periodic messages the desktop routes to it; a
// screen opened over it (it loses the focus) neither closes it nor stops it:
// the next step brings it back on top with the focus.
TEST_F(PeriodicStepTest, PowerOffCountdownQuitsOnTheEleventhPeriodicStepWhateverIsOpened) {
  WriteSetting(setting::BeeperMode, int32_t{2});
  win::ResetBeepCount();
  Power(win::kAcLineOffline, win::kBatteryFlagCritical, 0);
  win::WinMessage m;
  int steps = 0;
  auto step = [&] {
    Ticks(14);
    ++steps;
    for (const GuiMessage& kit : TakeKit()) desktop_->Dispatch(kit);
    return win::PeekMessage(m, win::kWmQuit, win::kWmQuit, false);
  };
  EXPECT_FALSE(step());
  ASSERT_EQ(PowerOffWindows(), 1);
  EXPECT_EQ(win::BeepCount(), 1u);
  auto* window = dynamic_cast<PowerOffAlarmWindow*>(desktop_->TopWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->Caption()->Text(), GetUiMessage(text::kShutdown));
  EXPECT_EQ(window->Kind(), AlarmKind::kPowerOffCountdown);
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPowerOffCountdown)) << "shown, never listed";
  EXPECT_FALSE(step());
  auto* cover = new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin);
  desktop_->Add(cover, false);
  ASSERT_EQ(desktop_->TopWindow(), cover);
  EXPECT_FALSE(step());
  EXPECT_EQ(desktop_->TopWindow(), window) << "back on top";
  EXPECT_TRUE(window->HasFocus());
  EXPECT_EQ(PowerOffWindows(), 1);
  WriteSetting(setting::NavPageIndex, int32_t{1});
  KeyDown(win::kVkLeft);  // a held key on the map page withholds nothing now
  while (!step() && steps < 20) {
  }
  KeyUp(win::kVkLeft);
  EXPECT_EQ(steps, 11);
  EXPECT_EQ(int(m.wParam), 0);
}

// With simulation on, the periodic step (and only it) moves the simulated
// fix: heading north at 10 m/s, from a fix 5 s before the clock, which the
// 14 ticks of 50 ms move on by another 0.7 s.
TEST_F(PeriodicStepTest, SimulationRunsInThePeriodicStep) {
  using testing::kDeg;
  InitNavigationState(2);
  PositionFix start{};
  start.latitude = 10.0 * kDeg;
  start.longitude = 10.0 * kDeg;
  start.week = 2000;
  start.secondsOfWeek = 100000.0;
  start.fixMode = 3;
  start.valid = 1;
  ProcessNewFix(start, FixHeader{}, VelocityRecord{});
  ASSERT_EQ(CreateSimulatorRoute(kSimulatorUserHeading, 10.0f, 0.0f, true), 1);
  StoreGpsClock(100005.0, 2000);
  auto current = [] {
    PositionFix fix{};
    FixHeader header{};
    GetCurrentFix(fix, header);
    return fix;
  };
  Ticks(13);
  EXPECT_EQ(current().latitude, start.latitude) << "no periodic step yet";
  Tick();
  EXPECT_EQ(GetTickCounter(), 101u);
  const PositionFix moved = current();
  EXPECT_NEAR((moved.latitude - start.latitude) * testing::kEarthRadius, 57.0, 0.01);
  EXPECT_NEAR(moved.longitude, start.longitude, 1e-12);
  EXPECT_EQ(moved.simulated, 255);
  EXPECT_NEAR(moved.secondsOfWeek, 100005.7, 1e-3);
  StopSimulator();
  InitNavigationState(2);
}

struct CursorCase {
  int key;
  uint16_t command;
  int dx;
  int dy;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const CursorCase& c, std::ostream* os) {
  *os << "key " << c.key << " -> " << c.command << " (" << c.dx << ", " << c.dy << ")";
}

class HardwareKeyTable : public testing::MainWindowTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(HardwareKeyTable, KeyMovesTheMapCursorAndReportsItsPosition) {
  const CursorCase c = GetParam();
  EXPECT_EQ(MapCursorCommandOfKey(c.key), c.command);
  SetMapCursorMode(true);
  ShowMapCursor();
  int16_t x0 = 0, y0 = 0;
  GetMapCursorPosition(x0, y0);
  HandleHardwareKey(GuiMessage(gui::kMsgKeyDown, int16_t(c.key)));
  HandleHardwareKey(GuiMessage(gui::kMsgKeyUp, int16_t(c.key)));
  int16_t x = 0, y = 0;
  GetMapCursorPosition(x, y);
  EXPECT_EQ(x - x0, c.dx);
  EXPECT_EQ(y - y0, c.dy);
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 1u);
  EXPECT_EQ(kit[0].type, gui::kMsgMapCursor);
  EXPECT_EQ(kit[0].word, uintptr_t(uint16_t(x)) | uintptr_t(uint16_t(y)) << 16);
}

INSTANTIATE_TEST_SUITE_P(Keys, HardwareKeyTable,
                         ::testing::Values(CursorCase{gui::kKeyLeft, 0x0006, -1, 0},
                                           CursorCase{gui::kKeyRight, 0x0007, 1, 0},
                                           CursorCase{gui::kKeyUp, 0x000A, 0, -1},
                                           CursorCase{gui::kKeyDown, 0x000B, 0, 1},
                                           CursorCase{gui::kKeyHome, 0x060A, -1, -1},
                                           CursorCase{gui::kKeyEnd, 0x060B, -1, 1},
                                           CursorCase{gui::kKeyPageUp, 0x070A, 1, -1},
                                           CursorCase{gui::kKeyPageDown, 0x070B, 1, 1}));

TEST_F(MainWindowTest, OtherKeysAndAHiddenCursorReportNothing) {
  HandleHardwareKey(GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter));
  EXPECT_EQ(MapCursorCommandOfKey(gui::kKeyEnter), 0);
  HandleHardwareKey(GuiMessage(gui::kMsgKeyDown, gui::kKeyLeft));  // cursor not shown
  EXPECT_TRUE(TakeKit().empty());
  SetMapCursorMode(true);
  ShowMapCursor();
  SetMapCursorSuspended(true);
  HandleHardwareKey(GuiMessage(gui::kMsgKeyDown, gui::kKeyLeft));
  EXPECT_FALSE(IsMapCursorSuspended()) << "an arrow key brings a suspended cursor back";
  EXPECT_EQ(TakeKit().size(), 1u);
  HandleHardwareKey(GuiMessage(gui::kMsgKeyDown, gui::kKeyLeft));
  HandleHardwareKey(GuiMessage(gui::kMsgKeyDown, gui::kKeyLeft));
  EXPECT_EQ(TakeKit().size(), 1u) << "merged into one position report";
}

TEST_F(MainWindowTest, TypedCharactersNeverMoveTheMapCursor) {
  SetMapCursorMode(true);
  int16_t x0 = 0, y0 = 0;
  GetMapCursorPosition(x0, y0);
  // A typed line feed (10) has the number of the up key, but is a character.
  GuiMessage typed(gui::kMsgKeyDown, int16_t(gui::kKeyUp));
  typed.word = gui::kKeyCharacterMark;
  HandleHardwareKey(typed);
  int16_t x = 0, y = 0;
  GetMapCursorPosition(x, y);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
  EXPECT_TRUE(TakeKit().empty());
}

}  // namespace
}  // namespace ostrel
