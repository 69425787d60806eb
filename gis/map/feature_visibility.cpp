/*
 * Keeps one visibility byte per feature type of the job, under the job model lock.
 * ResetFeatureVisibility sizes the table to the types; an index outside it reads as visible and is
 * ignored on writing, so lookups work before the reset and after the free.
 */
#include "gis/map/feature_visibility.h"

#include <vector>

#include "gis/job/job_state.h"

namespace ostrel {
namespace {

std::vector<uint8_t>& Visibility() {
  static auto* visibility = new std::vector<uint8_t>;
  return *visibility;
}

}  // namespace

void ResetFeatureVisibility(uint8_t value) {
  JobModelGuard lock;
  Visibility().assign(GetJobDocument().featureTypes.Count(), value);
}

void FreeFeatureVisibility() {
  JobModelGuard lock;
  // Swapping with an empty vector releases the storage, which clear would keep.
  std::vector<uint8_t>().swap(Visibility());
}

bool IsFeatureTypeVisible(int typeIndex) {
  JobModelGuard lock;
  const std::vector<uint8_t>& visibility = Visibility();
  if (typeIndex < 0 || size_t(typeIndex) >= visibility.size()) return true;
  return visibility[size_t(typeIndex)] != 0;
}

void SetFeatureTypeVisible(int typeIndex, uint8_t value) {
  JobModelGuard lock;
  std::vector<uint8_t>& visibility = Visibility();
  if (typeIndex >= 0 && size_t(typeIndex) < visibility.size()) visibility[size_t(typeIndex)] = value;
}

}  // namespace ostrel
