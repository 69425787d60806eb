#include "mapview/screen/map_highlight.h"

#include <cstring>

#include "mapview/view/map_coordinates.h"

namespace ostrel {
namespace {

HighlightedObject& Highlighted() {
  static HighlightedObject object;
  return object;
}

HighlightedObject& Selected() {
  static HighlightedObject object;
  return object;
}

}  // namespace

const char* SetHighlightedObject(const uint32_t (&ids)[3], const char* name) {
  HighlightedObject& h = Highlighted();
  std::memcpy(h.ids, ids, sizeof h.ids);
  std::memset(h.name, 0, sizeof h.name);
  if (name != nullptr) {
    // A name longer than a map's names is cut (the field keeps its last zero).
    std::memcpy(h.name, name, strnlen(name, kHighlightNameBytes - 1));
  }
  return h.name;
}

const HighlightedObject& GetHighlightedObject() { return Highlighted(); }

bool SelectHighlightedObject() {
  Selected() = Highlighted();
  return !Highlighted().IsNone() && HasTopoLayer() != 0;
}

const HighlightedObject& GetSelectedObject() { return Selected(); }

}  // namespace ostrel
