#include "mapview/canvas/drawing_layers.h"

#include <array>

#include "frame/base/critical_section.h"

namespace ostrel {
namespace {

std::array<DrawingLayer, kDrawingLayerCount>& Layers() {
  static std::array<DrawingLayer, kDrawingLayerCount> layers{};
  return layers;
}

}  // namespace

void ResetDrawingLayers() {
  CriticalSectionGuard lock(GlobalDataLock());
  for (DrawingLayer& layer : Layers()) layer = DrawingLayer{};
}

int GetDrawingLayer(DrawingLayer& layer, int id) {
  DrawingLayer* record = GetDrawingLayerRecord(id);
  if (record == nullptr) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  if (!record->inUse) return 0;
  layer = *record;
  return 1;
}

DrawingLayer* GetDrawingLayerRecord(int id) {
  if (id < 1 || id > kDrawingLayerCount) return nullptr;
  return &Layers()[size_t(id - 1)];
}

}  // namespace ostrel
