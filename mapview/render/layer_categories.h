// Layer categories derived from what the map set's configuration gives
// each layer (object type, style, layer name, name table name), which
// decide colours and styles when a map set opens. Not built yet: the
// classification leaves every layer as its configuration made it.
#pragma once
#include <cstdint>

namespace ostrel {

// Classifies the current map set's layers after its layers are loaded.
void ClassifyMapLayers(uint16_t groupCount);

}  // namespace ostrel
