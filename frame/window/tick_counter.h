// The program's tick counter: advanced once per periodic step of the main
// window (every 700 ms). ReadTickCounter gives it shifted left by 8, so one
// periodic step is 256 counter units; the GPS clock and the status monitor
// count time in these units. One aligned word, read from any thread.
#pragma once
#include <cstdint>

namespace ostrel {

// Called by the main window's periodic step.
void AdvanceTickCounter();
// TickCounter << 8.
uint32_t ReadTickCounter();
// The raw counter; SetTickCounter is for start-up and tests.
uint32_t GetTickCounter();
void SetTickCounter(uint32_t value);

}  // namespace ostrel
