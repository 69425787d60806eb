// The track trail as the position update reaches it. Not built yet: no
// trail and no tail is drawn.
#pragma once

namespace ostrel {

// 1 when no tail is drawn.
int IsTrackTailClear();
// Whether the position update may draw the navigation lines; always 1.
int IsTrackTrailAllowed();
// The incremental update of the trail after a position change.
void UpdateTrackTrail();

}  // namespace ostrel
