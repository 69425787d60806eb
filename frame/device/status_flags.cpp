/*
 * Keeps one program-wide word of status bits and sets its start value from the stored position fix
 * and the GPS clock record.
 */
#include "frame/device/status_flags.h"

#include "frame/base/atomic_section.h"
#include "frame/device/device_hooks.h"
#include "frame/time/gps_clock.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {

std::atomic<uint32_t>& StatusFlags() {
  static std::atomic<uint32_t> flags{0};
  return flags;
}

void InitStatusFlags() {
  PositionFix fix;
  FixHeader header;
  bool validFix = GetCurrentFix(fix, header) != 0;
  FixStatusChangedHook();
  bool clockSet;
  {
    AtomicSection atomic;
    clockSet = GetGpsClockRecord().set != 0;
  }
  FixStatusResetHook();
  InitStatusFlags(validFix, clockSet);
}

// Replaces the whole word, so bits set earlier are dropped; a valid fix with an unset clock gives
// kStatusStartBit | kStatusPositionAvailable.
void InitStatusFlags(bool validFixStored, bool gpsClockSet) {
  uint32_t flags = kStatusStartBit;
  flags |= validFixStored ? kStatusPositionAvailable : kStatusNo3dFix;
  if (gpsClockSet) flags |= kStatusTimeValid;
  StatusFlags().store(flags);
}

}  // namespace ostrel
