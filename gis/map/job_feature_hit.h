// The hit test of the open job's features under a map image point for the
// cursor's identification: PickedFeature and PickedFeatureIndex of the job
// state. The job's features are not drawn on the map yet, so nothing can be
// hit: the test always leaves no feature picked. GUI thread.
#pragma once
#include <cstdint>
#include <string>

namespace ostrel {

// Sets the picked feature (null and -1 when nothing is hit).
void HitTestJobFeature(int32_t x, int32_t y);
// Whether a feature is picked; then typeName gets the name of its type
// (empty when the type is unknown).
bool GetPickedFeatureType(std::string& typeName);

}  // namespace ostrel
