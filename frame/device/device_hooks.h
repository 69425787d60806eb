// Small device functions that the program calls at fixed points: hooks of a
// task scheduler and of display hardware that this device does not have (they
// do nothing, or answer a constant), and a few helpers with a real result.
// Any thread may call them.
#pragma once
#include <cstdint>

namespace ostrel {

// Display contrast: levels run from GetContrastBase to GetContrastBase + 16.
void SetDisplayContrast(int level);
int GetContrastBase();  // 0

// Task scheduler hooks.
void SignalTaskEvent(int task, uint32_t eventBits, intptr_t argument = 0);
void ClearTaskEvent(int task, uint32_t eventBits, intptr_t argument = 0);
void DelayTicks(int ticks);
int MsToTicks(int milliseconds);  // 0

void FixStatusChangedHook();
void FixStatusResetHook();
void ReceiverStateHook(int code);
void ModuleInitHook(int argument = 0);
void ShutdownHook();
void TransferBeginHook();
void TransferEndHook();
void PowerOffHook();
void IdleHook();
void AlarmStatusHookA(int state);
void AlarmStatusHookB(int state);

// Brings a GPS time of week (seconds) to within half a week of the
// reference: the result r satisfies -302400 <= r - reference < 302400.
// tow is changed in place and returned.
int32_t WrapTowNear(int32_t& tow, int32_t reference);

// The map layout flag: non-zero lets layer files use their second header
// layout. 1 at start; the map-set open sets it.
uint16_t GetMapLayoutFlag();
void SetMapLayoutFlag(uint16_t value);

}  // namespace ostrel
