/*
 * Keeps a fixed table of layer records and turns them into block copies between canvas surfaces.
 * Owners create a layer, then place, move or scroll it and mark the changed source area;
 * CopyLayerToSurface copies that area and FlushDrawingLayer the whole layer. Both go through
 * ClipCopy and CopyLayerRect, which hands the block to the shared graphics request. A copy into
 * surface 1 also grows the dirty rectangle of the base layer, so a later copy of that layer
 * carries the change on to surface 0. The copying calls leave the dirty rectangle as it is, and
 * ResetLayerDirtyRect empties it.
 */
#include "mapview/canvas/drawing_layers.h"

#include <algorithm>
#include <array>

#include "frame/base/critical_section.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/canvas/map_canvas.h"

namespace ostrel {
namespace {

// The one table behind all the functions here. baseLayer is an id, not an index, and 0 means that
// copies into surface 1 mark nothing.
struct LayerTable {
  std::array<DrawingLayer, kDrawingLayerCount> records{};
  uint32_t generation = 0;
  int baseLayer = 0;
};

LayerTable& Table() {
  static LayerTable table;
  return table;
}

// A record in use, or null.
DrawingLayer* InUse(int id) {
  // GetDrawingLayerRecord checks only the range of the id, so the inUse test here is what keeps
  // free records from being changed.
  DrawingLayer* layer = GetDrawingLayerRecord(id);
  return layer != nullptr && layer->inUse ? layer : nullptr;
}

// Clearing the lowest bit rounds down for negative values too: 5 becomes 4 and -3 becomes -4.
int32_t AlignLeft(int32_t x) { return x & kLayerAlignMaskX; }
// The last column of a 2-pixel pair: ((right + 1) rounded down to even) - 1.
int32_t AlignRight(int32_t x) { return ((x + 1) & kLayerAlignMaskX) - 1; }

// Whether a source rectangle of the layer's size at (x, y) lies inside its
// source surface.
bool SourceFits(uint8_t surface, int32_t x, int32_t y, int32_t width, int32_t height) {
  // width and height are differences of inclusive edges, one less than the pixel count, which is
  // why they may reach the limit itself: on surface 2, x 144 with width 239 ends at column 383 and
  // fits.
  return x >= 0 && y >= 0 && x + width <= SurfaceRightLimit(surface) && y + height <= SurfaceBottomLimit(surface);
}

// A diagonal step sets two bits, and a step of (0, 0) gives 0, which clears the earlier direction.
uint8_t MoveBits(int32_t dx, int32_t dy) {
  uint8_t bits = 0;
  if (dx < 0) bits |= kLayerMovedLeft;
  if (dx > 0) bits |= kLayerMovedRight;
  if (dy < 0) bits |= kLayerMovedUp;
  if (dy > 0) bits |= kLayerMovedDown;
  return bits;
}

// Starts the rectangle inverted, the left edge at the surface's limit and the right edge at 0, so
// that the first min and max in AddLayerDirtyRect take over the new corners.
void ResetDirty(DrawingLayer& layer) {
  layer.dirtyLeft = SurfaceRightLimit(layer.sourceSurface);
  layer.dirtyRight = 0;
  layer.dirtyTop = SurfaceBottomLimit(layer.sourceSurface);
  layer.dirtyBottom = 0;
}

// Cuts a copy to the source and the target surfaces, moving the source
// point with a cut left or top edge. False when nothing is left.
bool ClipCopy(LayerCopyRequest& copy) {
  // Every left or top cut moves target and source by the same amount, so t.left - s.x stays
  // constant and each pixel keeps its place. With target left -4 and source x 10, the copy starts
  // at target 0 and source 14. In each cut the target or source is adjusted before the other is
  // zeroed, because the amount is read from the value about to be lost.
  SurfaceRect& t = copy.target;
  SurfacePoint& s = copy.source;
  if (s.x < 0) t.left -= s.x, s.x = 0;
  if (s.y < 0) t.top -= s.y, s.y = 0;
  t.right = std::min(t.right, t.left - s.x + SurfaceRightLimit(copy.sourceSurface));
  t.bottom = std::min(t.bottom, t.top - s.y + SurfaceBottomLimit(copy.sourceSurface));
  if (t.left < 0) s.x -= t.left, t.left = 0;
  if (t.top < 0) s.y -= t.top, t.top = 0;
  t.right = std::min(t.right, SurfaceRightLimit(copy.targetSurface));
  t.bottom = std::min(t.bottom, SurfaceBottomLimit(copy.targetSurface));
  return t.left <= t.right && t.top <= t.bottom;
}

// A copy into surface 1 reaches surface 0 through the base layer.
void MarkBaseDirty(const LayerCopyRequest& copy) {
  // The target rectangle can be passed on unchanged because surface 1 is the base layer's source,
  // and dirty rectangles are in source coordinates.
  if (copy.targetSurface != kSurfaceScreen) return;
  const SurfaceRect& t = copy.target;
  AddLayerDirtyRect(Table().baseLayer, int16_t(t.left), int16_t(t.top), int16_t(t.right), int16_t(t.bottom));
}

// Takes the request by value, since ClipCopy changes it. The base layer is marked with the clipped
// rectangle, so only pixels within surface 1 count as changed.
void CopyClipped(LayerCopyRequest copy) {
  if (!ClipCopy(copy)) return;
  CopyLayerRect(copy);
  MarkBaseDirty(copy);
}

LayerCopyRequest CopyOf(const DrawingLayer& layer) {
  return LayerCopyRequest{{layer.left, layer.right, layer.top, layer.bottom},
                          {layer.sourceX, layer.sourceY},
                          layer.sourceSurface,
                          layer.targetSurface,
                          layer.rasterMode};
}

}  // namespace

// Ids handed out before this call no longer name a layer, and a later CreateDrawingLayer may give
// the same number to another owner. The generation is how owners notice.
void ResetDrawingLayers() {
  CriticalSectionGuard lock(GlobalDataLock());
  LayerTable& table = Table();
  for (DrawingLayer& layer : table.records) layer = DrawingLayer{};
  table.baseLayer = 0;
  ++table.generation;
}

uint32_t DrawingLayerGeneration() { return Table().generation; }

int CreateDrawingLayer(const DrawingLayer& spec) {
  if (!SourceFits(spec.sourceSurface, spec.sourceX, spec.sourceY, spec.right - spec.left, spec.bottom - spec.top))
    return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  std::array<DrawingLayer, kDrawingLayerCount>& records = Table().records;
  // The first free record wins, so after a reset ids are given out again from 1.
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].inUse) continue;
    DrawingLayer& layer = records[i];
    layer = spec;
    layer.left = AlignLeft(spec.left);
    // An even right edge loses its last column: 238 becomes 237, while 239 stays.
    layer.right = AlignRight(spec.right);
    layer.sourceX = AlignLeft(spec.sourceX);
    layer.inUse = 1;
    layer.enabled = 1;
    layer.moveBits = 0;
    ResetDirty(layer);
    return int(i) + 1;
  }
  return 0;
}

int GetDrawingLayer(DrawingLayer& layer, int id) {
  CriticalSectionGuard lock(GlobalDataLock());
  const DrawingLayer* record = InUse(id);
  if (record == nullptr) return 0;
  layer = *record;
  return 1;
}

DrawingLayer* GetDrawingLayerRecord(int id) {
  if (id < 1 || id > kDrawingLayerCount) return nullptr;
  return &Table().records[size_t(id - 1)];
}

void EnableDrawingLayer(int id) {
  if (DrawingLayer* layer = InUse(id)) layer->enabled = 1;
}

void DisableDrawingLayer(int id) {
  if (DrawingLayer* layer = InUse(id)) layer->enabled = 0;
}

int DrawingLayerPlaceFits(int id, int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t sourceX,
                          int32_t sourceY) {
  // PlaceDrawingLayer calls this while it already holds the lock, so the lock has to allow the
  // same thread to enter again.
  CriticalSectionGuard lock(GlobalDataLock());
  const DrawingLayer* layer = InUse(id);
  // The alignment comes before the test. On surface 2, columns 1 to 100 become 0 to 99 and source
  // x 285 becomes 284; 284 + 99 is 383, which just fits.
  return layer != nullptr &&
         SourceFits(layer->sourceSurface, AlignLeft(sourceX), sourceY, AlignRight(right) - AlignLeft(left), bottom - top);
}

int PlaceDrawingLayer(int id, int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t sourceX,
                      int32_t sourceY) {
  CriticalSectionGuard lock(GlobalDataLock());
  DrawingLayer* layer = InUse(id);
  if (layer == nullptr || !DrawingLayerPlaceFits(id, left, right, top, bottom, sourceX, sourceY)) return 0;
  const int32_t alignedLeft = AlignLeft(left), alignedRight = AlignRight(right);
  const int32_t alignedSourceX = AlignLeft(sourceX);
  layer->left = alignedLeft;
  layer->right = alignedRight;
  layer->top = top;
  layer->bottom = bottom;
  layer->sourceX = alignedSourceX;
  layer->sourceY = sourceY;
  return 1;
}

// Unlike PlaceDrawingLayer this tests nothing and leaves the source origin alone, so a changed
// left or top edge shows the same source pixels at a new place.
void SetDrawingLayerRect(int id, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  CriticalSectionGuard lock(GlobalDataLock());
  DrawingLayer* layer = InUse(id);
  if (layer == nullptr) return;
  layer->left = AlignLeft(left);
  layer->right = AlignRight(right);
  layer->top = top;
  layer->bottom = bottom;
}

int MoveDrawingLayer(int id, int32_t dx, int32_t dy) {
  CriticalSectionGuard lock(GlobalDataLock());
  DrawingLayer* layer = InUse(id);
  if (layer == nullptr) return 0;
  // The step is added without alignment, so dx has to be even for the edges to stay on 2-pixel
  // columns.
  layer->left += dx;
  layer->right += dx;
  layer->top += dy;
  layer->bottom += dy;
  layer->moveBits = MoveBits(dx, dy);
  // Only edges in the direction of travel are tested, so a layer that is partly outside and moving
  // back in is not reported as leaving.
  const bool outside = (dx < 0 && layer->left < 0) || (dx > 0 && layer->right > SurfaceRightLimit(layer->targetSurface)) ||
                       (dy < 0 && layer->top < 0) ||
                       (dy > 0 && layer->bottom > SurfaceBottomLimit(layer->targetSurface));
  return outside ? 0 : 1;
}

int ScrollDrawingLayer(int id, int32_t dx, int32_t dy) {
  CriticalSectionGuard lock(GlobalDataLock());
  DrawingLayer* layer = InUse(id);
  if (layer == nullptr) return 0;
  // For a layer 240 wide on surface 2 at source x 140, a dx of 8 gives 148 + 239 = 387, past 383:
  // the result is 0, yet 148 is kept and ClipCopy cuts the missing columns.
  layer->sourceX += dx;
  layer->sourceY += dy;
  layer->moveBits = MoveBits(dx, dy);
  const uint8_t s = layer->sourceSurface;
  const bool outside = (dx < 0 && layer->sourceX < 0) ||
                       (dx > 0 && layer->sourceX + (layer->right - layer->left) > SurfaceRightLimit(s)) ||
                       (dy < 0 && layer->sourceY < 0) ||
                       (dy > 0 && layer->sourceY + (layer->bottom - layer->top) > SurfaceBottomLimit(s));
  return outside ? 0 : 1;
}

void AddLayerDirtyRect(int id, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  CriticalSectionGuard lock(GlobalDataLock());
  DrawingLayer* layer = InUse(id);
  if (layer == nullptr) return;
  layer->dirtyLeft = AlignLeft(std::min<int32_t>(layer->dirtyLeft, std::min(x0, x1)));
  // Rounds up to an even column, 5 to 6, unlike AlignRight; CopyLayerToSurface later limits it to
  // the layer's right edge.
  layer->dirtyRight = (std::max<int32_t>(layer->dirtyRight, std::max(x0, x1)) + 1) & kLayerAlignMaskX;
  layer->dirtyTop = std::min<int32_t>(layer->dirtyTop, std::min(y0, y1));
  layer->dirtyBottom = std::max<int32_t>(layer->dirtyBottom, std::max(y0, y1));
}

void ResetLayerDirtyRect(int id) {
  CriticalSectionGuard lock(GlobalDataLock());
  if (DrawingLayer* layer = InUse(id)) ResetDirty(*layer);
}

int CopyLayerToSurface(int id) {
  CriticalSectionGuard lock(GlobalDataLock());
  const DrawingLayer* layer = InUse(id);
  if (layer == nullptr || !layer->enabled) return 0;
  // The dirty part in target coordinates, within the layer.
  LayerCopyRequest copy = CopyOf(*layer);
  SurfaceRect& t = copy.target;
  // Adding left - sourceX turns a source column into a target column. With left 0, sourceX 100 and
  // dirtyLeft 110 the copy starts at target column 10.
  t.left = std::max(layer->left + layer->dirtyLeft - layer->sourceX, layer->left);
  t.top = std::max(layer->top + layer->dirtyTop - layer->sourceY, layer->top);
  t.right = std::min(layer->left + layer->dirtyRight - layer->sourceX, layer->right);
  t.bottom = std::min(layer->top + layer->dirtyBottom - layer->sourceY, layer->bottom);
  // A single changed row or column is a change too: only an inverted
  // rectangle is empty.
  if (t.right < t.left || t.bottom < t.top) return 0;
  // The reverse mapping, taken after the limits above, so the source starts at the pixel that
  // belongs to the limited corner: 100 - 0 + 10 gives 110 again.
  copy.source = {layer->sourceX - layer->left + t.left, layer->sourceY - layer->top + t.top};
  CopyClipped(copy);
  return 1;
}

void FlushDrawingLayer(int id) {
  CriticalSectionGuard lock(GlobalDataLock());
  const DrawingLayer* layer = InUse(id);
  if (layer == nullptr || !layer->enabled) return;
  // The dirty rectangle is neither read nor emptied here.
  CopyClipped(CopyOf(*layer));
}

void CopyLayerRect(const LayerCopyRequest& request) {
  const int32_t left = AlignLeft(request.target.left);
  // The pixel count is rounded up to whole pairs: columns 10 to 16 are 7 pixels and are copied as
  // 8.
  const int32_t width = std::max(((request.target.right - request.target.left + 1) + 1) & kLayerAlignMaskX, kLayerAlignX);
  const int32_t height = request.target.bottom - request.target.top + 1;
  if (width < kLayerAlignX || height < kLayerAlignY) return;
  const SurfaceRect& source = SurfaceEntry(request.sourceSurface);
  const SurfaceRect& target = SurfaceEntry(request.targetSurface);
  GraphicsOpRequest& r = GetGraphicsRequest();
  // The request block is shared with the other drawing code, so the layer's raster mode is set
  // before each copy, and the colour already there is passed back to keep it.
  SetRequestColorMode(r, RequestColor(r), request.rasterMode);
  ExecuteBlockRequest(SurfaceToCanvas(request.source, source), SurfaceToCanvas({left, request.target.top}, target),
                      width, height);
}

int CompositionBaseLayer() { return Table().baseLayer; }

void SetCompositionBaseLayer(int id) { Table().baseLayer = id; }

}  // namespace ostrel
