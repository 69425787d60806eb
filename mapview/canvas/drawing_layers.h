// The drawing layers: up to 12 rectangles of one canvas surface (the
// source) copied, with a raster mode, to a place on another surface (the
// target). The map screen is composed from them: the map image and the
// panels into surface 1, the screen image the window shows, and surface 1
// with the map cursor into surface 0. Moving a layer, scrolling its source,
// or marking part of it dirty and copying that part is how the composed
// screen changes, so a cursor move or a pan touches only the pixels
// concerned.
//
// Layers are identified by id 1..12 (record id - 1); id 0 is "no layer" and
// every operation on it, or on a layer not in use, does nothing. The table
// is changed on the GUI thread, inside the global data lock.
//
// Rectangles are inclusive. Horizontally they, their source x and the dirty
// rectangles keep to 2-pixel columns (kLayerAlignX). Copies are cut to the
// source surface and to the target surface, so that a layer moved partly
// off its surface never draws into a neighbouring surface of the canvas.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

constexpr int kDrawingLayerCount = 12;

// The layer alignment: 2-pixel columns, single rows.
constexpr int32_t kLayerAlignX = 2;
constexpr int32_t kLayerAlignMaskX = -2;
constexpr int32_t kLayerAlignY = 1;
constexpr int32_t kLayerAlignMaskY = -1;

// Move directions of a layer's last move or scroll.
constexpr uint8_t kLayerMovedLeft = 1;
constexpr uint8_t kLayerMovedRight = 2;
constexpr uint8_t kLayerMovedUp = 4;
constexpr uint8_t kLayerMovedDown = 8;

// One layer; also the specification CreateDrawingLayer takes.
struct DrawingLayer {
  int32_t left = 0, right = 239, top = 0, bottom = 319;  // target rectangle, target surface coordinates
  // The part of the source changed since the last copy (source surface
  // coordinates); empty while left > right.
  int32_t dirtyLeft = 0, dirtyRight = 0, dirtyTop = 0, dirtyBottom = 0;
  int32_t sourceX = 0, sourceY = 0;  // top-left pixel in the source surface
  uint8_t rasterMode = 0;            // 0 copy, 1 transparent, 2 mask
  uint8_t sourceSurface = 0;         // 1, 2 or 3
  uint8_t targetSurface = 0;         // 0 or 1
  uint8_t tag = 0;                   // 1 or 2, the owner's mark
  uint8_t enabled = 0;
  uint8_t inUse = 0;
  uint8_t moveBits = 0;              // kLayerMoved... of the last move or scroll
};
static_assert(sizeof(DrawingLayer) == 48);

// One block copy of the composition.
struct LayerCopyRequest {
  SurfaceRect target;  // in the target surface
  SurfacePoint source; // top-left pixel in the source surface
  uint8_t sourceSurface = 0;
  uint8_t targetSurface = 0;
  uint8_t rasterMode = 0;
};

// Every record: not in use, not enabled, flags cleared, target 0, 239, 0,
// 319, source 0, 0. Advances the generation.
void ResetDrawingLayers();
// Counts ResetDrawingLayers calls: an owner that keeps layer ids made in an
// earlier generation makes them anew.
uint32_t DrawingLayerGeneration();

// The id (1..12) of a new layer made from the specification (aligned, in
// use, enabled, no move bits, dirty rectangle empty); 0 when its source
// rectangle leaves the source surface or all 12 are in use.
int CreateDrawingLayer(const DrawingLayer& spec);
// 1 and a copy of layer id when it is in use, else 0.
int GetDrawingLayer(DrawingLayer& layer, int id);
// The record itself, for reading (id 1..12; null outside).
DrawingLayer* GetDrawingLayerRecord(int id);
void EnableDrawingLayer(int id);
void DisableDrawingLayer(int id);
// 1 when layer id is in use and the source rectangle of that place (aligned
// as PlaceDrawingLayer aligns it) fits its source surface: the test
// PlaceDrawingLayer accepts a place by.
int DrawingLayerPlaceFits(int id, int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t sourceX,
                          int32_t sourceY);
// 1 and the rectangle and source stored (aligned) when the source rectangle
// fits the source surface; else 0 and nothing changed.
int PlaceDrawingLayer(int id, int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t sourceX,
                      int32_t sourceY);
void SetDrawingLayerRect(int id, int32_t left, int32_t right, int32_t top, int32_t bottom);
// Move the target rectangle, or scroll the source origin, by (dx, dy). The
// new place is kept either way; 0 when it leaves the surface in the
// direction of the move, else 1.
int MoveDrawingLayer(int id, int32_t dx, int32_t dy);
int ScrollDrawingLayer(int id, int32_t dx, int32_t dy);
// Grows the dirty rectangle to cover the two corners (in either order).
void AddLayerDirtyRect(int id, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void ResetLayerDirtyRect(int id);
// Copies the dirty part of the layer to its target; 1 when something was
// copied. A copy into surface 1 marks the composition's base layer dirty.
int CopyLayerToSurface(int id);
// Copies the whole layer (in use and enabled only), marking the base layer
// dirty for a target of surface 1.
void FlushDrawingLayer(int id);
// One aligned block copy (nothing when narrower or lower than the
// alignment).
void CopyLayerRect(const LayerCopyRequest& request);

// The layer whose source is surface 1 and whose target is surface 0: every
// copy into surface 1 marks its target rectangle dirty there (the map
// cursor owns it).
int CompositionBaseLayer();
void SetCompositionBaseLayer(int id);

}  // namespace ostrel
