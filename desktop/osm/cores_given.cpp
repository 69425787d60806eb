/*
 * Counts the cores in the process's affinity mask, falling back to one on failure.
 */
#include "desktop/osm/cores_given.h"

#include <sched.h>

#include <algorithm>

namespace ostrel::desktop {

unsigned CoresGiven() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return unsigned(std::max(CPU_COUNT(&cpus), 1));
}

}  // namespace ostrel::desktop
