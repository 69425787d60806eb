// Which feature types of the open job the map shows: one byte per feature
// type, made when a job is created or opened and freed when it is closed.
// Not charged to the job's record memory. Callers hold the job model lock.
#pragma once
#include <cstdint>

namespace ostrel {

// One byte per feature type of the job document, all set to the value.
void ResetFeatureVisibility(uint8_t value);
void FreeFeatureVisibility();
// A type index outside the array counts as visible.
bool IsFeatureTypeVisible(int typeIndex);
// Ignored outside the array.
void SetFeatureTypeVisible(int typeIndex, uint8_t value);
// Changes whenever the bytes change (made, freed or one set anew).
uint32_t FeatureVisibilityGeneration();

}  // namespace ostrel
