// The map object highlighted under the map cursor and the object the road
// profile follows. The cursor's identification (and the object details
// screen) record the line object under the cursor with SetHighlightedObject:
// its reference (layer id, record node and slot, as the collection fetches
// it) and its name; all identifiers -1 and an empty name clear it. An object
// is "none" when the low 16 bits of its first word are 0xFFFF.
// SelectHighlightedObject makes the highlighted object the selected one
// that the road profile loads. GUI thread.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr size_t kHighlightNameBytes = 42;

struct HighlightedObject {
  uint32_t ids[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  char name[kHighlightNameBytes] = {};
  bool IsNone() const { return (ids[0] & 0xFFFF) == 0xFFFF; }
};

// Stores the reference and the name (cut to fit); returns the stored name.
const char* SetHighlightedObject(const uint32_t (&ids)[3], const char* name);
const HighlightedObject& GetHighlightedObject();
// Copies the highlighted object into the selected one; true when an object
// is highlighted and the map set has an elevation layer.
bool SelectHighlightedObject();
const HighlightedObject& GetSelectedObject();

}  // namespace ostrel
