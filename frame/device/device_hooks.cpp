/*
 * Gives the program's device hooks bodies that do nothing or return 0, so callers need no special
 * case, and holds the map layout flag and a time-of-week wrap. DelayTicks returns at once and must
 * not be relied on for waiting.
 */
#include "frame/device/device_hooks.h"

#include <atomic>

#include "frame/base/gps_time.h"

namespace ostrel {
namespace {

std::atomic<uint16_t> mapLayoutFlag{1};

}  // namespace

void SetDisplayContrast(int) {}
int GetContrastBase() { return 0; }

void SignalTaskEvent(int, uint32_t, intptr_t) {}
void ClearTaskEvent(int, uint32_t, intptr_t) {}
void DelayTicks(int) {}
int MsToTicks(int) { return 0; }

void FixStatusChangedHook() {}
void FixStatusResetHook() {}
void ReceiverStateHook(int) {}
void ModuleInitHook(int) {}
void ShutdownHook() {}
void TransferBeginHook() {}
void TransferEndHook() {}
void PowerOffHook() {}
void IdleHook() {}
void AlarmStatusHookA(int) {}
void AlarmStatusHookB(int) {}

// With tow 604790 and reference 10, shifted is 907180, one week comes off and tow becomes -10;
// results may thus be negative.
int32_t WrapTowNear(int32_t& tow, int32_t reference) {
  // Whole weeks to take off, rounded down; in 64 bits so nothing overflows.
  int64_t shifted = int64_t{tow} - reference + kHalfWeek;
  // Division truncates towards zero, so a negative remainder takes one more off to round down.
  int64_t weeks = shifted / kSecondsPerWeek - (shifted % kSecondsPerWeek < 0 ? 1 : 0);
  tow = static_cast<int32_t>(int64_t{tow} - weeks * kSecondsPerWeek);
  return tow;
}

uint16_t GetMapLayoutFlag() { return mapLayoutFlag.load(); }
void SetMapLayoutFlag(uint16_t value) { mapLayoutFlag.store(value); }

}  // namespace ostrel
