/*
 * Clears one bit in the map view flag words, leaving their other bits alone, then returns the
 * device's power state.
 */
#include "navigation/fix/external_power_check.h"

#include "frame/device/device_power.h"
#include "frame/device/map_refresh_flags.h"

namespace ostrel {

int IsExternalPowerConnected() {
  for (auto& word : MapViewFlagWords()) word.fetch_and(static_cast<uint16_t>(~kMapViewExternalPowerBit));
  return IsOnExternalPower();
}

}  // namespace ostrel
