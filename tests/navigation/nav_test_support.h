// Shared set-up of the navigation suite: factory settings, a known tick
// counter and clock, empty stores.
#pragma once
#include <cstdint>

namespace ostrel::nav_test {

// Factory settings, tick counter 1000, StatusFlags 0, the GPS clock reset.
void ResetNavigationWorld();
// Sets the GPS clock and leaves the tick counter where it is.
void SetClock(int16_t week, double seconds);

}  // namespace ostrel::nav_test
