// Power status of the device: external power and the main battery, in the
// shape and numbers of the device's extended power status. On the host it
// comes from /sys/class/power_supply; without a battery there the device runs
// on external power. Tests put a status (or a failing call) in its place.
#pragma once
#include <cstdint>
#include <filesystem>

namespace ostrel::win {

constexpr uint8_t kAcLineOffline = 0;
constexpr uint8_t kAcLineOnline = 1;
constexpr uint8_t kAcLineUnknown = 255;

constexpr uint8_t kBatteryFlagHigh = 1;
constexpr uint8_t kBatteryFlagLow = 2;
constexpr uint8_t kBatteryFlagCritical = 4;
constexpr uint8_t kBatteryFlagCharging = 8;
constexpr uint8_t kBatteryFlagNoBattery = 128;
constexpr uint8_t kBatteryFlagUnknown = 255;

constexpr uint8_t kBatteryPercentUnknown = 255;
constexpr uint32_t kBatteryTimeUnknown = 0xFFFFFFFF;

struct PowerStatus {
  uint8_t acLineStatus = kAcLineOnline;
  uint8_t batteryFlag = kBatteryFlagNoBattery;
  uint8_t batteryLifePercent = kBatteryPercentUnknown;
  uint32_t batteryLifeTime = kBatteryTimeUnknown;      // seconds
  uint32_t batteryFullLifeTime = kBatteryTimeUnknown;  // seconds
  uint8_t backupBatteryFlag = kBatteryFlagUnknown;
  uint8_t backupBatteryLifePercent = kBatteryPercentUnknown;
  uint32_t batteryVoltage = 0;      // millivolts, 0 = unknown
  int32_t batteryCurrent = 0;       // milliamperes, 0 = unknown
  int32_t batteryTemperature = 0;   // tenths of a degree Celsius, 0 = unknown
};

// The host's power supplies are read again when they can have changed: on
// the kernel's announcement of a supply's change, and at the latest this
// long after the last reading.
constexpr uint64_t kHostRereadMs = 10000;

// The status now. False only when a test made the call fail.
bool GetPowerStatus(PowerStatus& out);

// The status read from a power-supply folder laid out as /sys/class/power_supply:
// one folder per supply with "type", and "online" (mains, USB) or "present",
// "capacity", "status", "voltage_now", "current_now", "temp" (battery).
PowerStatus ReadHostPowerStatus(const std::filesystem::path& supplyFolder);

// Test support.
// The supply folder GetPowerStatus reads (empty: the host's); the next
// question reads it.
void SetHostSupplyFolderForTest(const std::filesystem::path& folder);
void OverridePowerStatus(const PowerStatus& status);
void OverridePowerStatusFailure();
// A status on battery at a whole percent (flagged critical, low or high as
// the host's batteries are), or on external power with a full battery.
void OverrideBattery(uint8_t percent, bool externalPower);
void ClearPowerStatusOverride();

}  // namespace ostrel::win
