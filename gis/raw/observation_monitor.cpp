#include "gis/raw/observation_monitor.h"

namespace ostrel {

int8_t GetObservationMonitorFlag() { return 0; }

}  // namespace ostrel
