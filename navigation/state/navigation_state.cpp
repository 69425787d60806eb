/*
 * Checks the saved current fix block, fix history and track log at start-up and resets each one
 * whose checksum fails; mode 2 resets all three regardless. The fix pipeline, trip computer and
 * solution start afresh in either case. The result is 1 when the current fix block was reset and
 * does not report the other two.
 */
#include "navigation/state/navigation_state.h"

#include <cstddef>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/settings/word_xor_checksum.h"
#include "navigation/fix/fix_history_store.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"

namespace ostrel {
namespace {

// Stops short of the checksum field, which cannot cover itself.
constexpr uint16_t kTrackLogCheckedHalfwords = offsetof(TrackLog, checksum) / 2;

bool CurrentFixChecksumHolds() {
  AtomicSection atomic;
  const CurrentFixBlock& block = GetCurrentFixBlock();
  return block.checksum == WordXorChecksum(&block, kCurrentFixCheckedHalfwords);
}

void ResetCurrentFixBlock() {
  AtomicSection atomic;
  CurrentFixBlock& block = GetCurrentFixBlock();
  std::memset(&block, 0, sizeof block);
  // Recomputed over the zeroed block so that the next check holds.
  block.checksum = WordXorChecksum(&block, kCurrentFixCheckedHalfwords);
}

bool TrackLogChecksumHolds() {
  AtomicSection atomic;
  const TrackLog& log = GetTrackLog();
  return uint16_t(log.checksum) == WordXorChecksum(&log, kTrackLogCheckedHalfwords);
}

}  // namespace

int InitNavigationState(int mode) {
  const bool force = mode == 2;
  const bool resetBlock = force || !CurrentFixChecksumHolds();
  if (resetBlock) ResetCurrentFixBlock();
  if (force || !fix_history::ChecksumHolds()) fix_history::Reset();
  if (force || !TrackLogChecksumHolds()) track_log::ClearAndRedraw();
  ResetFixPipeline();
  ResetTripComputer();
  // The solution of a previous run means nothing now.
  ResetNavSolution();
  return resetBlock ? 1 : 0;
}

}  // namespace ostrel
