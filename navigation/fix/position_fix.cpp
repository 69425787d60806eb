#include "navigation/fix/position_fix.h"

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/device/device_hooks.h"
#include "frame/device/status_flags.h"
#include "frame/time/gps_clock.h"

namespace ostrel {
namespace {

CurrentFixBlock currentFixBlock{};
FixHistory fixHistory{};

}  // namespace

CurrentFixBlock& GetCurrentFixBlock() { return currentFixBlock; }

FixHistory& GetFixHistory() { return fixHistory; }

uint8_t GetCurrentFix(PositionFix& fix, FixHeader& header) {
  AtomicSection atomic;
  fix = currentFixBlock.fix;
  header = currentFixBlock.header;
  return fix.valid;
}

uint8_t GetCurrentFixForEdit(PositionFix& fix, FixHeader& header) { return GetCurrentFix(fix, header); }

uint8_t GetFixHistoryEntry(PositionFix& record, int i) {
  if (i < 0 || i >= kFixHistorySlots) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  int head = fixHistory.head;
  if (head < 0 || head >= kFixHistorySlots) return 0;
  record = fixHistory.slots[(head - i + kFixHistorySlots) % kFixHistorySlots];
  return record.valid;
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

}  // namespace ostrel
