// Drawing of the feature being logged into the open job. No job can be open
// yet (jobs come with GIS data collection), so there is never an open
// feature and both calls draw nothing.
#pragma once
#include <cstdint>

namespace ostrel {

// The part of the open feature logged since the last call; nothing when no
// feature is open.
void DrawOpenFeatureProgress();
// The segment from the open line or area feature's last vertex to the point
// (x, y); nothing otherwise. The pair stays the caller's.
void DrawOpenFeatureSegmentTo(const int32_t pair[2]);
// The open job's features over a new map image (the last overlay of the
// map redraw); nothing while no job draws its features.
void DrawJobFeatures();

}  // namespace ostrel
