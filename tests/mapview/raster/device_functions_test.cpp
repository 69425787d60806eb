/*
 * Checks the device-side helpers one at a time: week-time wrapping, the map layout flag, battery
 * and power queries, the serial number, the taskbar, the start-up raster map and the splash
 * picture. Most of them read or change state that outlives a single call, so a test plants a value
 * (a power status, a registry string, a setting), runs the helper and reads the result back
 * through a getter. Tests that replace the power status, the layout flag or the display instance
 * put it back themselves; those on the fixture leave the settings and the message loop to its
 * TearDown.
 */
#include <gtest/gtest.h>

#include "frame/device/device_display.h"
#include "frame/device/device_hooks.h"
#include "frame/device/device_power.h"
#include "frame/device/device_serial_number.h"
#include "frame/settings/settings_store.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/raster/raster_layer.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"
#include "platform/win/message_loop.h"
#include "platform/win/power.h"
#include "platform/win/registry.h"
#include "platform/win/task_bar.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using testing::kSecondsPerWeek;

// The result lies from half a week before the reference up to, but not including, half a week
// after it, so a tie goes to the earlier time. Several weeks come off at once: 5000000 - 8 *
// 604800 = 161600.
TEST(WrapTowNearTest, BringsTheTimeWithinHalfAWeek) {
  struct Case {
    int32_t tow, reference, expected;
  };
  const Case cases[] = {
      {604700, 100, -100},
      {-200, 604000, 604600},
      {kSecondsPerWeek / 2, 0, -kSecondsPerWeek / 2},  // exactly half a week ahead
      {-kSecondsPerWeek / 2, 0, -kSecondsPerWeek / 2},
      {kSecondsPerWeek / 2 - 1, 0, kSecondsPerWeek / 2 - 1},
      {5000000, 0, 161600},
      {-5000000, 0, -161600}, {100, 100, 100},
  };
  for (const Case& c : cases) {
    // The function rewrites its argument as well as returning it, so it gets a copy and both are
    // checked.
    int32_t tow = c.tow;
    EXPECT_EQ(WrapTowNear(tow, c.reference), c.expected) << c.tow << " near " << c.reference;
    EXPECT_EQ(tow, c.expected);
  }
}

TEST(DeviceHooksTest, MapLayoutFlagStartsAtOne) {
  EXPECT_EQ(GetMapLayoutFlag(), 1);
  SetMapLayoutFlag(0);
  EXPECT_EQ(GetMapLayoutFlag(), 0);
  // Back to the starting value, which a later test in the same process may expect.
  SetMapLayoutFlag(1);
}

struct PowerCase {
  const char* name;
  uint8_t acLine, batteryFlag, percent;
  // Percent times ten; 0 when the level is not known, as for a percentage of 255 or while
  // charging.
  int32_t permille;
  bool known;
  // 1 only for an online line in these cases; an unknown line counts as running on the battery.
  int external;
};

TEST(DevicePowerTest, BatteryAndExternalPower) {
  const PowerCase cases[] = {
      {"on battery, high", win::kAcLineOffline, win::kBatteryFlagHigh, 80, 800, true, 0},
      {"on battery, critical", win::kAcLineOffline, win::kBatteryFlagCritical, 5, 50, true, 0},
      {"battery flags unset", win::kAcLineOffline, 0, 42, 420, true, 0},
      {"charging", win::kAcLineOnline, win::kBatteryFlagCharging, 50, 0, false, 1},
      {"no battery", win::kAcLineOnline, win::kBatteryFlagNoBattery, 255, 0, false, 1},
      {"status not available", win::kAcLineOffline, win::kBatteryFlagUnknown, 255, 0, false, 0},
      {"level not available", win::kAcLineOffline, win::kBatteryFlagHigh, 255, 0, false, 0},
      {"line status unknown", win::kAcLineUnknown, win::kBatteryFlagLow, 20, 200, true, 0},
  };
  for (const PowerCase& c : cases) {
    win::PowerStatus status;
    status.acLineStatus = c.acLine;
    status.batteryFlag = c.batteryFlag;
    status.batteryLifePercent = c.percent;
    win::OverridePowerStatus(status);
    EXPECT_EQ(GetBatteryPermille(), c.permille) << c.name;
    EXPECT_EQ(IsBatteryStateKnown(), c.known) << c.name;
    EXPECT_EQ(IsOnExternalPower(), c.external) << c.name;
  }
  // A failed status call differs from an unknown line: it reports external power, with no known
  // level.
  win::OverridePowerStatusFailure();
  EXPECT_EQ(GetBatteryPermille(), 0);
  EXPECT_FALSE(IsBatteryStateKnown());
  EXPECT_EQ(IsOnExternalPower(), 1);
  win::ClearPowerStatusOverride();
}

// Inside a snapshot every query answers from one reading, a failed one too;
// afterwards the status is read afresh.
TEST(DevicePowerTest, ASnapshotAnswersFromOneReading) {
  win::PowerStatus battery;
  battery.acLineStatus = win::kAcLineOffline;
  battery.batteryFlag = win::kBatteryFlagHigh;
  battery.batteryLifePercent = 80;
  // The battery flag stays "high", so the level can still be read on external power: it is the
  // charging flag, not the line, that hides it in the table above.
  win::PowerStatus external = battery;
  external.acLineStatus = win::kAcLineOnline;
  external.batteryLifePercent = 90;
  win::OverridePowerStatus(battery);
  {
    PowerStatusSnapshot step;
    EXPECT_EQ(IsOnExternalPower(), 0);
    win::OverridePowerStatus(external);
    {
      // A nested snapshot joins the outer reading, and its end does not end the outer one: the
      // level below is still 800, not 900.
      PowerStatusSnapshot nested;
      EXPECT_EQ(IsOnExternalPower(), 0);
    }
    EXPECT_EQ(GetBatteryPermille(), 800);
  }
  EXPECT_EQ(IsOnExternalPower(), 1);
  EXPECT_EQ(GetBatteryPermille(), 900);
  {
    PowerStatusSnapshot step;
    // Set after the snapshot opens yet seen by it, so the reading is taken at the first query and
    // not on construction.
    win::OverridePowerStatusFailure();
    EXPECT_FALSE(IsBatteryStateKnown());
    win::OverridePowerStatus(battery);
    EXPECT_EQ(IsOnExternalPower(), 1) << "the failed reading stands for the whole snapshot";
  }
  EXPECT_EQ(IsOnExternalPower(), 0);
  win::ClearPowerStatusOverride();
}

class DeviceFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override { storage::SetDeviceRoot(root_.Path()); }
  void TearDown() override {
    ResetSettingsToFactory();
    win::ResetMessageLoop();
  }
  // A member, so it exists before SetUp hands out its path and until TearDown is done.
  testing::TestRoot root_;
};

TEST_F(DeviceFunctionsTest, SerialNumberKeepsTwelveCharacters) {
  ASSERT_TRUE(win::WriteRegistryString(win::kDeviceKey, win::kSerialNumberValue, "S123"));
  LoadDeviceSerialNumber();
  EXPECT_EQ(DeviceSerialNumber(), "S123");
  // Fifteen characters, of which the first twelve are kept.
  ASSERT_TRUE(win::WriteRegistryString(win::kDeviceKey, win::kSerialNumberValue, "ABCDEFGHIJKLMNO"));
  LoadDeviceSerialNumber();
  EXPECT_EQ(DeviceSerialNumber(), "ABCDEFGHIJKL");
  // A device without a serial number leaves the stored one as it was.
  ASSERT_TRUE(win::WriteRegistryString(win::kDeviceKey, win::kSerialNumberValue, ""));
  LoadDeviceSerialNumber();
  EXPECT_EQ(DeviceSerialNumber(), "ABCDEFGHIJKL");
}

TEST_F(DeviceFunctionsTest, TaskBarShownOnlyForJapanese) {
  ApplyTaskBarVisibility();  // no taskbar: nothing to do
  win::EnsureTaskBarWindow();
  ASSERT_TRUE(win::IsTaskBarShown());
  // The new taskbar window starts out shown, so this call has to hide it.
  ApplyTaskBarVisibility();
  EXPECT_FALSE(win::IsTaskBarShown());
  WriteSetting(setting::UiLanguage, int32_t{9});
  ApplyTaskBarVisibility();
  EXPECT_TRUE(win::IsTaskBarShown());
  WriteSetting(setting::UiLanguage, int32_t{10});
  ApplyTaskBarVisibility();
  EXPECT_FALSE(win::IsTaskBarShown());
}

TEST_F(DeviceFunctionsTest, StoredRasterMapIsOpenedFromItsRoot) {
  struct Case {
    const char* name;
    int root;
    const char* expectedPath;  // null: nothing opened
  };
  const Case cases[] = {
      {"topo.tif", 2, "SD Card\\topo.tif"},
      {"topo.tif", 0, "DaVadero\\topo.tif"},
      {"", 0, nullptr},
      {"..\\etc", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh layer, so that a path left by the previous case cannot pass for this one's.
    GetRasterLayer() = RasterLayer{};
    // With all flags cleared, the full refresh seen below must come from this call, which asks for
    // it even when nothing opens.
    ClearMapRefresh(~0u);
    WriteSettingText(setting::RasterMapFile, c.name);
    WriteSetting(setting::RasterMapStorage, int32_t{c.root});
    OpenStoredRasterMap();
    // The test creates no raster, so the attempted path shows how the storage number picks the
    // root; "..\etc" never reaches the layer.
    EXPECT_EQ(GetRasterLayer().LastOpenPath(), c.expectedPath ? c.expectedPath : "");
    EXPECT_EQ(GetMapRefresh() & kMapRefreshFull, kMapRefreshFull);
    EXPECT_FALSE(GetRasterLayer().IsOpen());
  }
}

TEST(SplashBitmapTest, DrawsOverAnyOpenDrawingBracket) {
  ShowSplashBitmap();  // no display yet: nothing happens
  gui::GuiDisplay display;
  gui::GuiDisplay::SetInstance(&display);
  display.BeginDraw(gui::GuiRect(0, 0, 9, 9));  // a bracket left open, clipped small
  display.BeginDraw(gui::GuiRect(0, 0, 9, 9));
  ShowSplashBitmap();
  // Both open brackets are closed, and the pixels below lie far outside their small clip, so they
  // show that it no longer applies.
  EXPECT_EQ(display.DrawNesting(), 0);
  EXPECT_EQ(display.GetPixel(120, 160), gui::kColorSteelBlue);
  EXPECT_EQ(display.GetPixel(120, 60), gui::kColorCream);
  EXPECT_EQ(display.GetPixel(239, 319), gui::kColorSteelBlue);
  // The display is a local object, so the instance pointer must be dropped before it goes out of
  // scope.
  gui::GuiDisplay::SetInstance(nullptr);
}

}  // namespace
}  // namespace ostrel
