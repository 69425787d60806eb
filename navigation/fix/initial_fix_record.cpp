/*
 * Guards one PositionFix with AtomicSection; get and set copy it whole, so a reader never sees
 * half of an update.
 */
#include "navigation/fix/initial_fix_record.h"

#include "frame/base/atomic_section.h"

namespace ostrel {
namespace {
PositionFix initialFix{};
}  // namespace

PositionFix GetInitialFixRecord() {
  AtomicSection atomic;
  return initialFix;
}

void SetInitialFixRecord(const PositionFix& fix) {
  AtomicSection atomic;
  initialFix = fix;
}

void ResetInitialFixRecord() { SetInitialFixRecord(PositionFix{}); }

}  // namespace ostrel
