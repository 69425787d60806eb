#include "gis/map/open_feature_drawing.h"

namespace ostrel {

void DrawOpenFeatureProgress() {}

void DrawOpenFeatureSegmentTo(const int32_t* /*pair*/) {}

void DrawJobFeatures() {}

}  // namespace ostrel
