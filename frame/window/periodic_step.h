// The work of the main window's 50 ms timer: every tick runs the kit's
// timers; every 14th tick (700 ms) runs the periodic step: the periodic kit
// message to the window on top (withheld while the map updates, and while a
// key is held on the map page), the tick counter, the simulator, the device
// status monitor, and then either the pending alarms or, once, the power-off
// countdown when the battery is known to be nearly empty on battery power.
//
// GUI thread only.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr int kTimerTicksPerPeriodicStep = 14;
// Battery level (permille) at or below which the device powers off.
constexpr int32_t kPowerOffPermille = 10;

void RunTimerWork();
void RunPeriodicStep();

int32_t GetTimerTickCount();
bool IsPowerOffWarningShown();
// Back to the start values (tests).
void ResetPeriodicStep();

}  // namespace ostrel
