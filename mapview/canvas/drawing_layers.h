// The drawing layers: up to 12 rectangles of one canvas surface copied, with
// a raster mode, to a place on another surface, from which the screen the
// user sees is composed. So far only the table, its reset and the reading
// of a record exist; creating, moving and composing layers come with the
// map screen's layers and cursor.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr int kDrawingLayerCount = 12;

struct DrawingLayer {
  int32_t left = 0, right = 239, top = 0, bottom = 319;  // target rectangle (inclusive)
  int32_t dirtyLeft = 0, dirtyRight = 0, dirtyTop = 0, dirtyBottom = 0;
  int32_t sourceX = 0, sourceY = 0;
  uint8_t rasterMode = 0;
  uint8_t sourceSurface = 0;
  uint8_t targetSurface = 0;
  uint8_t tag = 0;
  uint8_t enabled = 0;
  uint8_t inUse = 0;
  uint8_t moveBits = 0;
};

// Every record: not in use, not enabled, flags cleared, target 0, 239, 0,
// 319, source 0, 0.
void ResetDrawingLayers();
// 1 and a copy of layer id (1..12) when it is in use, else 0.
int GetDrawingLayer(DrawingLayer& layer, int id);
// The record itself, for the layer code (id 1..12; null outside).
DrawingLayer* GetDrawingLayerRecord(int id);

}  // namespace ostrel
