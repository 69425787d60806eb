// The reset of the GPS clock. The clock is not kept across runs: start-up
// resets it to the reset time (the week after the default week, Wednesday
// 09:00:00) until the receiver or the user sets it. Whether a time was ever
// stored is the clock's set flag (StatusFlags bit 0x0010), not its week.
//
// The default week is the built-in default almanac's week minus 2; the
// almanac check sets it again every time it runs.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr double kGpsClockResetSeconds = 291600.0;  // Wednesday 09:00:00

int16_t DefaultGpsWeek();
void SetDefaultGpsWeek(int16_t week);

// With force clear and an intact clock checksum: 0, nothing changes.
// Otherwise: week := default week + 1, seconds := 291600, reference tick :=
// now, drift 0, not set, fresh checksum; clears StatusFlags bits 0x0010,
// 0x0020 and 0x0400; result 1.
int ResetGpsClock(int force);

}  // namespace ostrel
