#include "frame/device/device_power.h"

#include <optional>

#include "platform/win/beep.h"
#include "platform/win/power.h"
#include "platform/win/win_constants.h"

namespace ostrel {
namespace {

// The battery level in percent, or nothing when it cannot be trusted.
std::optional<int32_t> ReadBatteryPercent() {
  win::PowerStatus status;
  if (!win::GetPowerStatus(status)) return std::nullopt;
  if (status.batteryFlag > win::kBatteryFlagCritical) return std::nullopt;  // charging, none, unknown
  if (status.batteryLifePercent > 100) return std::nullopt;
  return status.batteryLifePercent;
}

}  // namespace

int32_t GetBatteryPermille() { return ReadBatteryPercent().value_or(0) * 10; }

bool IsBatteryStateKnown() { return ReadBatteryPercent().has_value(); }

int IsOnExternalPower() {
  win::PowerStatus status;
  if (!win::GetPowerStatus(status)) return 1;
  return status.acLineStatus == win::kAcLineOnline ? 1 : 0;
}

void WarningBeep() { win::DeviceBeep(win::kMbIconExclamation); }

}  // namespace ostrel
