// The navigation simulator. Simulation cannot be started yet: a step does
// nothing, and stopping it clears the simulation status bits.
#pragma once

namespace ostrel {

// One simulated fix (run by the periodic step while simulation is on).
void RunSimulatorStep();
// Ends simulation when it is on: clears StatusFlags bits 0x10000 and 0x0002.
void StopSimulator();

}  // namespace ostrel
