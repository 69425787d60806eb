/*
 * Keeps the single program-wide set of elevation layer callbacks, each null until set.
 */
#include "mapview/view/elevation_hooks.h"

namespace ostrel {
namespace {

ElevationLayerHooks hooks;

}  // namespace

void SetElevationLayerHooks(const ElevationLayerHooks& set) { hooks = set; }

const ElevationLayerHooks& GetElevationLayerHooks() { return hooks; }

}  // namespace ostrel
