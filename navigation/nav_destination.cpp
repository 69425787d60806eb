#include "navigation/nav_destination.h"

namespace ostrel {

// Weak: the definition of the guidance targets replaces it when linked.
__attribute__((weak)) int GetDestinationWaypoint() { return -1; }

}  // namespace ostrel
