// The fix history: 21 slots of PositionFix in a ring with the newest fix at
// the head, and older slots one fix about every FixHistoryInterval seconds,
// under the global data lock with its checksum kept in step.
#pragma once

#include "navigation/fix/position_fix.h"

namespace ostrel::fix_history {

// Writes the fix (valid) into the head slot, advancing the head first when
// the previous fix asked for it.
void Store(const PositionFix& fix, int32_t interval);
// Clears the valid byte of entry i (0 newest .. 20); 0 for i outside.
int Invalidate(int i);
// Every slot zero and invalid, head 20, fresh checksum; the next fix advances.
void Reset();
// The next fix goes into a new slot.
void RequestAdvance();
bool ChecksumHolds();

}  // namespace ostrel::fix_history
