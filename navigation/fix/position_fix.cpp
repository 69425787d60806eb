/*
 * Owns the current-fix block and the fix history and hands out checked copies. The current fix is
 * copied under AtomicSection, the history under the global data lock, and both pass through
 * Usable, which clears the valid byte of the copy while the stored record stays as it was. At
 * start-up the same checked read feeds the status flags.
 */
#include "navigation/fix/position_fix.h"

#include <cmath>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/device/device_hooks.h"
#include "frame/base/status_flags.h"
#include "frame/time/gps_clock.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

CurrentFixBlock currentFixBlock{};
FixHistory fixHistory{};


// The fix's valid byte, cleared when its position cannot be used.
uint8_t Usable(PositionFix& fix) {
  if (!IsPositionInRange(fix.latitude, fix.longitude)) fix.valid = 0;
  return fix.valid;
}

}  // namespace

bool IsPositionInRange(double latitude, double longitude) {
  // Comparisons with not-a-number are false, so such a coordinate is refused without a separate
  // test.
  return std::fabs(latitude) <= kPi / 2 && std::fabs(longitude) <= kPi;
}

CurrentFixBlock& GetCurrentFixBlock() { return currentFixBlock; }

FixHistory& GetFixHistory() { return fixHistory; }

uint8_t GetCurrentFix(PositionFix& fix, FixHeader& header) {
  AtomicSection atomic;
  fix = currentFixBlock.fix;
  header = currentFixBlock.header;
  return Usable(fix);
}

uint8_t GetCurrentFixForEdit(PositionFix& fix, FixHeader& header) { return GetCurrentFix(fix, header); }

uint8_t GetFixHistoryEntry(PositionFix& record, int i) {
  if (i < 0 || i >= kFixHistorySlots) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  int head = fixHistory.head;
  // A damaged head gives 0 here with the caller's record untouched, where the history store would
  // go on from slot 20.
  if (head < 0 || head >= kFixHistorySlots) return 0;
  record = fixHistory.slots[(head - i + kFixHistorySlots) % kFixHistorySlots];
  return Usable(record);
}

void InitStatusFlags() {
  PositionFix fix;
  FixHeader header;
  bool validFix = GetCurrentFix(fix, header) != 0;
  FixStatusChangedHook();
  bool clockSet;
  {
    // The section covers just the read of the clock flag and ends before the next hook is called.
    AtomicSection atomic;
    clockSet = GetGpsClockRecord().set != 0;
  }
  FixStatusResetHook();
  // This is the two-argument overload, not a call back into this function.
  InitStatusFlags(validFix, clockSet);
}

}  // namespace ostrel
