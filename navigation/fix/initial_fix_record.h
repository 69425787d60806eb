// The reference fix of the simulator and of the two-dimensional elevation
// mode: the position the user entered last (position entry, fixed
// elevation) or, when simulation stops, the fix it started from. Kept in
// memory only; copied whole inside the atomic section.
#pragma once

#include "navigation/fix/position_fix.h"

namespace ostrel {

PositionFix GetInitialFixRecord();
void SetInitialFixRecord(const PositionFix& fix);
// Back to all zeros (start-up and tests).
void ResetInitialFixRecord();

}  // namespace ostrel
