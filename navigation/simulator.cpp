/*
 * Tests the simulation bit before clearing, so stopping outside simulation keeps the receiver
 * position bit.
 */
#include "navigation/simulator.h"

#include "geodesy/status_flags.h"

namespace ostrel {

void RunSimulatorStep() {}

void StopSimulator() {
  if ((StatusFlags().load() & kStatusSimulation) == 0) return;
  StatusFlags().fetch_and(~(kStatusSimulation | kStatusReceiverPosition));
}

}  // namespace ostrel
