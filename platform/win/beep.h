// The device's beep. The host counts beeps (tests read the count) and rings
// the terminal bell when the diagnostics go to a terminal.
#pragma once
#include <cstdint>

namespace ostrel::win {

// Sounds a beep of a kind (kMbIconExclamation for a warning).
void DeviceBeep(uint32_t kind);
uint64_t BeepCount();
void ResetBeepCount();

}  // namespace ostrel::win
