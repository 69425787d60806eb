// The map object highlighted for the object screens: the cursor's
// identification marks the line object under the cursor (its layer query
// identifiers and its name); all identifiers -1 and an empty name clear it.
// No object screen selects the highlighted object yet, so
// SelectHighlightedObject answers false. GUI thread.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr size_t kHighlightNameBytes = 42;

struct HighlightedObject {
  uint32_t ids[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  char name[kHighlightNameBytes] = {};
};

void SetHighlightedObject(const uint32_t (&ids)[3], const char* name);
const HighlightedObject& GetHighlightedObject();
// Whether a highlighted object is selected.
bool SelectHighlightedObject();

}  // namespace ostrel
