#include "mapview/view/map_update.h"

#include <atomic>

#include "mapview/canvas/map_canvas.h"

namespace ostrel {
namespace {

std::atomic<bool> mapUpdateActive{false};

}  // namespace

bool IsMapUpdateActive() { return mapUpdateActive.load(); }

void SetMapUpdateActive(bool active) { mapUpdateActive.store(active); }

void FlushMapLayers() { MarkMapCanvasPending(); }

}  // namespace ostrel
