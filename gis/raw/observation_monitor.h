// The observation monitor as the survey screens read it: its status byte.
// The monitor itself is not built yet; nothing sets the status byte, so it
// keeps its initial value 0.
#pragma once
#include <cstdint>

namespace ostrel {

int8_t GetObservationMonitorFlag();

}  // namespace ostrel
