#include "mapview/screen/track_trail.h"

namespace ostrel {

int IsTrackTailClear() { return 1; }

int IsTrackTrailAllowed() { return 1; }

void UpdateTrackTrail() {}

}  // namespace ostrel
