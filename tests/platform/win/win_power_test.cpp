/*
 * Checks how the device's power status is derived from a folder laid out like the Linux
 * power_supply class, with one subfolder for each supply and one small text file for each
 * attribute. A table of cases writes such folders and compares the line status, battery flag and
 * percentage. The remaining tests go through GetPowerStatus, which adds a reading kept for a while
 * and an override that replaces or fails the answer. Those settings are process-wide, so each test
 * that uses them has to undo them itself.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "platform/win/message_loop.h"
#include "platform/win/power.h"
#include "tests/support/test_root.h"

namespace ostrel::win {
namespace {

using Attributes = std::map<std::string, std::string>;  // file -> contents
using Supplies = std::map<std::string, Attributes>;      // folder -> attributes

// supplies is the input to write out; the three numbers after it are the expected status.
struct Case {
  const char* name;
  Supplies supplies;
  uint8_t acLine;
  uint8_t flag;
  uint8_t percent;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HostPowerTest : public ::testing::TestWithParam<Case> {};

TEST_P(HostPowerTest, ReadsTheSupplyFolder) {
  const Case& c = GetParam();
  testing::TestRoot root;
  std::filesystem::path folder = root.Path() / "power_supply";
  // The case without supplies writes no files, so the folder has to be made here to be empty and
  // not missing.
  std::filesystem::create_directories(folder);
  for (const auto& [supply, attributes] : c.supplies) {
    for (const auto& [file, text] : attributes) {
      root.WriteFile(std::filesystem::path("power_supply") / supply / file, text);
    }
  }
  PowerStatus status = ReadHostPowerStatus(folder);
  EXPECT_EQ(status.acLineStatus, c.acLine);
  EXPECT_EQ(status.batteryFlag, c.flag);
  EXPECT_EQ(status.batteryLifePercent, c.percent);
}

// The kernel ends these values with a newline, but callers pass the text themselves, so that the
// "middle" case can leave it out and show that both forms are read.
Attributes Battery(const char* capacity, const char* state) {
  return {{"type", "Battery\n"}, {"present", "1\n"}, {"capacity", capacity}, {"status", state}};
}

const Attributes kMainsOff = {{"type", "Mains\n"}, {"online", "0\n"}};
const Attributes kMainsOn = {{"type", "Mains\n"}, {"online", "1\n"}};

// Without a usable battery the device counts as on external power. On battery, 80 percent is high,
// 50 sets no flag, 20 is low and 3 critical, while charging at 50 gives the charging flag instead.
// A full battery means external power even with no mains entry, and 150 percent is cut to 100.
// Unreadable capacity makes flag and percentage unknown but leaves the line status offline.
INSTANTIATE_TEST_SUITE_P(
    Supplies, HostPowerTest,
    ::testing::Values(
        Case{"nothing", {}, kAcLineOnline, kBatteryFlagNoBattery, kBatteryPercentUnknown},
        Case{"mains only", {{"AC", kMainsOn}}, kAcLineOnline, kBatteryFlagNoBattery, kBatteryPercentUnknown},
        Case{"high", {{"AC", kMainsOff}, {"BAT0", Battery("80\n", "Discharging\n")}}, kAcLineOffline,
             kBatteryFlagHigh, 80},
        Case{"middle", {{"BAT0", Battery("50", "Discharging")}}, kAcLineOffline, 0, 50},
        Case{"low", {{"BAT0", Battery("20\n", "Discharging\n")}}, kAcLineOffline, kBatteryFlagLow, 20},
        Case{"critical", {{"BAT0", Battery("3\n", "Discharging\n")}}, kAcLineOffline, kBatteryFlagCritical, 3},
        Case{"charging", {{"AC", kMainsOn}, {"BAT0", Battery("50\n", "Charging\n")}}, kAcLineOnline,
             kBatteryFlagCharging, 50},
        Case{"full", {{"BAT0", Battery("100\n", "Full\n")}}, kAcLineOnline, kBatteryFlagHigh, 100},
        Case{"over 100", {{"BAT0", Battery("150\n", "Discharging\n")}}, kAcLineOffline, kBatteryFlagHigh, 100},
        Case{"garbage capacity", {{"BAT0", Battery("abc\n", "Discharging\n")}}, kAcLineOffline,
             kBatteryFlagUnknown, kBatteryPercentUnknown},
        Case{"battery not present",
             {{"BAT0", {{"type", "Battery\n"}, {"present", "0\n"}, {"capacity", "40\n"}}}},
             kAcLineOnline, kBatteryFlagNoBattery, kBatteryPercentUnknown}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        // GoogleTest allows letters, digits and underscores in these names, so "over 100" becomes
        // "over_100". The cast is needed because isalnum is undefined for negative char values.
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(HostPower, AMissingFolderMeansExternalPowerAndMillivoltsAreReported) {
  PowerStatus none = ReadHostPowerStatus("/nonexistent/power_supply");
  EXPECT_EQ(none.acLineStatus, kAcLineOnline);
  EXPECT_EQ(none.batteryFlag, kBatteryFlagNoBattery);

  testing::TestRoot root;
  root.WriteFile("ps/BAT1/type", "Battery\n");
  root.WriteFile("ps/BAT1/capacity", "70\n");
  // The kernel gives microvolts, so 3900000 is reported as 3900 mV. This battery has no present or
  // status file and is still counted.
  root.WriteFile("ps/BAT1/voltage_now", "3900000\n");
  PowerStatus status = ReadHostPowerStatus(root.Path() / "ps");
  EXPECT_EQ(status.batteryVoltage, 3900u);
  EXPECT_EQ(status.batteryLifePercent, 70);
}

// The periodic step asks for the power status at every step; the supplies
// are listed and read again only once they can have changed (here, with no
// kernel announcement for a test's folder: once the reading is old).
TEST(HostPowerReading, TheSuppliesAreReadAgainOnlyOnceTheReadingIsOld) {
  testing::TestRoot root;
  root.WriteFile("ps/BAT0/type", "Battery\n");
  root.WriteFile("ps/BAT0/capacity", "50\n");
  root.WriteFile("ps/BAT0/status", "Discharging\n");
  FakeClock clock;
  SetClock(&clock);
  SetHostSupplyFolderForTest(root.Path() / "ps");
  PowerStatus status;
  ASSERT_TRUE(GetPowerStatus(status));
  EXPECT_EQ(status.batteryLifePercent, 50);
  EXPECT_EQ(status.acLineStatus, kAcLineOffline);

  root.WriteFile("ps/BAT0/capacity", "49\n");
  root.WriteFile("ps/AC/type", "Mains\n");
  root.WriteFile("ps/AC/online", "1\n");
  // One millisecond short of the limit, so the old 50 percent is returned and the new AC folder
  // goes unnoticed; the next millisecond brings both in.
  clock.Advance(kHostRereadMs - 1);
  ASSERT_TRUE(GetPowerStatus(status));
  EXPECT_EQ(status.batteryLifePercent, 50) << "the last reading, not a new listing of the supplies";
  clock.Advance(1);
  ASSERT_TRUE(GetPowerStatus(status));
  EXPECT_EQ(status.batteryLifePercent, 49);
  EXPECT_EQ(status.acLineStatus, kAcLineOnline);

  // Another folder is read at once.
  SetHostSupplyFolderForTest(root.Path() / "none");
  ASSERT_TRUE(GetPowerStatus(status));
  EXPECT_EQ(status.batteryFlag, kBatteryFlagNoBattery);
  SetHostSupplyFolderForTest({});
  // The clock is a local variable and no fixture cleans up here, so it must be let go before the
  // test ends.
  SetClock(nullptr);
}

TEST(PowerOverride, ReplacesTheHostStatusOrFailsTheCall) {
  PowerStatus low;
  low.acLineStatus = kAcLineOffline;
  low.batteryFlag = kBatteryFlagCritical;
  low.batteryLifePercent = 1;
  OverridePowerStatus(low);
  PowerStatus got;
  ASSERT_TRUE(GetPowerStatus(got));
  EXPECT_EQ(got.acLineStatus, kAcLineOffline);
  EXPECT_EQ(got.batteryFlag, kBatteryFlagCritical);
  EXPECT_EQ(got.batteryLifePercent, 1);

  OverridePowerStatusFailure();
  // Filled with known values beforehand, to show that a failing call leaves its output alone.
  PowerStatus untouched = low;
  EXPECT_FALSE(GetPowerStatus(untouched));
  EXPECT_EQ(untouched.batteryLifePercent, 1);

  ClearPowerStatusOverride();
  // With both overrides lifted the host is read again; its values differ from machine to machine,
  // so success alone is checked.
  EXPECT_TRUE(GetPowerStatus(got));
}

}  // namespace
}  // namespace ostrel::win
