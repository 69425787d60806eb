// The work of the main window's 50 ms timer: every tick runs the kit's
// timers; every 14th tick (700 ms) runs the periodic step: the periodic kit
// message to the window on top (withheld while the map updates, and while a
// key is held on the map page), the tick counter, the simulator, the device
// status monitor, and then either the pending alarms or, once, the power-off
// countdown when the battery is known to be nearly empty on battery power.
// Once the countdown is open, every step brings it back on top with the
// focus and always sends the periodic message, so nothing stops the count.
//
// The ticks keep their 50 ms grid, but the program does not wake for the
// ones without work: each timer message counts the ticks since the last one
// and sets the window timer again for the next tick that has work (the
// periodic step, or the first kit timer due; a kit timer set meanwhile
// brings it forward). Idle, the program wakes once per periodic step.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "platform/win/message_loop.h"

namespace ostrel {

constexpr int kTimerTicksPerPeriodicStep = 14;
// Battery level (permille) at or below which the device powers off.
constexpr int32_t kPowerOffPermille = 10;

// The timer message of the window's timer timerId.
void RunTimerWork(win::WindowHandle window, uint32_t timerId);
void RunPeriodicStep();

// Ticks since the last periodic step (those not counted yet included).
int32_t GetTimerTickCount();
bool IsPowerOffWarningShown();
// The periodic messages sent to the window on top so far (scripts wait for
// the next one: a page shows some values only from its first step).
uint32_t PeriodicMessagesPosted();
// Back to the start values (tests).
void ResetPeriodicStep();

}  // namespace ostrel
