// The start-up reset of the GPS clock: the clock is not kept across runs,
// so start-up puts it back to the reset time (the week after the default
// almanac's, Wednesday 09:00:00) until the receiver or the user sets it.
// So far the reset always happens; the check of the clock's own checksum
// comes with the navigation engine.
#pragma once

namespace ostrel {

constexpr int kGpsClockResetWeek = -15101;          // the default week + 1
constexpr double kGpsClockResetSeconds = 291600.0;  // Wednesday 09:00:00

// Resets the clock record and clears the "time set" status bits; 1.
int ResetGpsClock(int force);

}  // namespace ostrel
