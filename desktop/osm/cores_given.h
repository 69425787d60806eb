// The cores the map builder may run on: those of the process's affinity
// (what taskset or a container gives it), not the machine's count, so that
// a build given two cores runs two threads, however many the machine has.
#pragma once

namespace ostrel::desktop {

// At least one.
unsigned CoresGiven();

}  // namespace ostrel::desktop
