// Battery, external power and the warning beep, from the device's power
// status.
//
// A battery whose state cannot be read (the call fails, the battery charges,
// there is none, or its status or level is not available) is "unknown":
// GetBatteryPermille then gives 0 as the device always did, and
// IsBatteryStateKnown says false. Nothing may treat an unknown battery as a
// flat one: the low-battery alarm and the power-off countdown look at
// IsBatteryStateKnown first.
#pragma once
#include <cstdint>

namespace ostrel {

// Battery charge in tenths of a percent (0..1000); 0 when unknown.
int32_t GetBatteryPermille();
bool IsBatteryStateKnown();
// 1 on external power or when the power status cannot be read, else 0.
int IsOnExternalPower();
// Plays the warning sound.
void WarningBeep();

// While one lives, the power queries of its thread are all answered from one
// reading of the power status (the periodic step asks several times, and
// each reading lists the host's power supplies). Nested ones share the
// outermost one's reading.
class PowerStatusSnapshot {
 public:
  PowerStatusSnapshot();
  ~PowerStatusSnapshot();
  PowerStatusSnapshot(const PowerStatusSnapshot&) = delete;
  PowerStatusSnapshot& operator=(const PowerStatusSnapshot&) = delete;
};

}  // namespace ostrel
