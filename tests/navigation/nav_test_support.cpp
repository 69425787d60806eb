/*
 * Returns settings, tick counter, status flags, UTC parameters and GPS clock to fixed values, so
 * that a test does not depend on what an earlier one left behind.
 */
#include "tests/navigation/nav_test_support.h"

#include <cstring>

#include "frame/settings/settings_store.h"
#include "frame/window/tick_counter.h"
#include "frame/base/status_flags.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_clock_reset.h"

namespace ostrel::nav_test {

void ResetNavigationWorld() {
  ResetSettingsToFactory();
  SetTickCounter(1000);
  StatusFlags().store(0);
  std::memset(&GetUtcParameters(), 0, sizeof(UtcParameters));
  ResetGpsClock(1);
}

// StoreGpsClock takes the seconds first, so the arguments change places.
void SetClock(int16_t week, double seconds) { StoreGpsClock(seconds, week); }

}  // namespace ostrel::nav_test
