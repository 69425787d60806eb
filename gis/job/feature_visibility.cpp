/*
 * Keeps one visibility byte per feature type in a single array, with a counter that moves on when
 * the array is remade, freed or altered, so that caches can compare numbers instead of bytes.
 */
#include "gis/job/feature_visibility.h"

#include <vector>

#include "gis/job/job_state.h"

namespace ostrel {
namespace {

std::vector<uint8_t>& Visibility() {
  static auto* visibility = new std::vector<uint8_t>;
  return *visibility;
}

// Grows with every change of the bytes, so that the hit test's cache can
// tell a visibility change.
uint32_t gGeneration = 0;

}  // namespace

// The array is sized from the document as it is now, so the feature types must already be in
// place.
void ResetFeatureVisibility(uint8_t value) {
  JobModelGuard lock;
  Visibility().assign(GetJobDocument().featureTypes.Count(), value);
  ++gGeneration;
}

void FreeFeatureVisibility() {
  JobModelGuard lock;
  // Swapping with an empty vector releases the memory, which clear() would keep.
  std::vector<uint8_t>().swap(Visibility());
  ++gGeneration;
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
  // Setting the value a type already has leaves the counter alone, so caches stay valid.
  if (typeIndex >= 0 && size_t(typeIndex) < visibility.size() && visibility[size_t(typeIndex)] != value) {
    visibility[size_t(typeIndex)] = value;
    ++gGeneration;
  }
}

uint32_t FeatureVisibilityGeneration() {
  JobModelGuard lock;
  return gGeneration;
}

}  // namespace ostrel
