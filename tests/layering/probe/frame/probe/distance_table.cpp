/*
 * Hands out rows of two fixed tables by reference; a choice or unit other than 1 gets the first
 * row, so no index leaves the table.
 */
#include "frame/probe/distance_table.h"

#include "frame/texts/text_ids.h"

namespace probe {

const ProbeDistance kProbeDistances[2] = {{867, 9.144f}, {text::kXte, 30.48f}};
const ProbeArea kProbeAreas[2] = {{862, 1.0}, {text::kXte, 0.0001}};

const ProbeDistance& FindProbeDistance(int choice) { return kProbeDistances[choice == 1 ? 1 : 0]; }
const ProbeArea& ProbeAreaAt(int unit) { return kProbeAreas[unit == 1 ? 1 : 0]; }

}  // namespace probe
