#include "gis/map/job_feature_hit.h"

#include "gis/job/job_state.h"

namespace ostrel {

void HitTestJobFeature(int32_t, int32_t) {
  JobModelGuard lock;
  JobState& state = GetJobState();
  state.pickedFeature = nullptr;
  state.pickedFeatureIndex = -1;
}

bool GetPickedFeatureType(std::string& typeName) {
  JobModelGuard lock;
  const FeatureEntry* picked = GetJobState().pickedFeature;
  if (picked == nullptr) return false;
  const FeatureTypeRecord* type = GetJobDocument().TypeOf(*picked);
  typeName = type != nullptr ? type->name : "";
  return true;
}

}  // namespace ostrel
