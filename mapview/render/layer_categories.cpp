#include "mapview/render/layer_categories.h"

namespace ostrel {

void ClassifyMapLayers(uint16_t /*groupCount*/) {}

}  // namespace ostrel
