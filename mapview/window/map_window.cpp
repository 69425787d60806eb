/*
 * Sets up the map screen's five drawing layers and converts between screen points and map image
 * points. One shared record holds the layer ids, a copy of the map image layer and the state
 * derived from it. Conversions read that copy and the hit tests read the visible rectangle, so
 * neither sees a layer that has moved until UpdateVisibleWindow runs. RefreshMapImageLayerCopy
 * alone renews the conversions but not the rectangle.
 */
#include "mapview/window/map_window.h"

#include "frame/settings/settings_store.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/window/map_sprite_art.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_transform.h"

namespace ostrel {
namespace {

// With the starting source origins these lie on image points (192, 194) and (192, 191), close to
// the middle of the 384 x 384 image.
constexpr SurfacePoint kMarkerPointWithStrip{120, 132};
constexpr SurfacePoint kMarkerPointFull{120, 147};
constexpr int32_t kHeadingIndicatorLeft = 224;
constexpr int32_t kScalePanelTop = 248;
constexpr int32_t kScalePanelBottom = 259;
constexpr int32_t kScalePanelNarrowRight = 59;
constexpr int32_t kNoRow = -1;

struct MapWindow {
  MapScreenLayers layers;
  // Starts as the strip placement, so conversions work before a layer exists and agree with the
  // initial visible rectangle in MapWindowState.
  DrawingLayer mapImageCopy = StartPlacement(true);
  MapWindowState state;
  int32_t northRow = kNoRow;
  int32_t southRow = kNoRow;

  static DrawingLayer StartPlacement(bool strip) {
    DrawingLayer layer;
    layer.left = 0;
    layer.right = kMapWindowWidth - 1;
    layer.top = 0;
    layer.bottom = (strip ? kMapWindowHeightWithStrip : kMapWindowHeightFull) - 1;
    layer.sourceX = kMapWindowStartX;
    layer.sourceY = strip ? kMapWindowStartYWithStrip : kMapWindowStartYFull;
    layer.rasterMode = kRasterCopy;
    layer.sourceSurface = kSurfaceMapImage;
    layer.targetSurface = kSurfaceScreen;
    return layer;
  }
};

MapWindow& Window() {
  static MapWindow window;
  return window;
}

// The layer shows its source unscaled, so the source has the target's extent: screen columns
// 0..239 from source 72 give 72..311, both ends included.
SurfaceRect VisibleOf(const DrawingLayer& layer) {
  return {layer.sourceX, layer.sourceX + (layer.right - layer.left), layer.sourceY,
          layer.sourceY + (layer.bottom - layer.top)};
}

DrawingLayer SpriteLayer(SurfaceRect target, MapSpriteSlot slot, uint8_t mode) {
  DrawingLayer layer;
  layer.left = target.left;
  layer.right = target.right;
  layer.top = target.top;
  layer.bottom = target.bottom;
  const SurfacePoint source = SpriteSlotPoint(slot);
  layer.sourceX = source.x;
  layer.sourceY = source.y;
  layer.rasterMode = mode;
  layer.sourceSurface = kSurfaceSprites;
  layer.targetSurface = kSurfaceScreen;
  return layer;
}

}  // namespace

const MapScreenLayers& GetMapScreenLayers() {
  static const MapScreenLayers kNone;
  const MapScreenLayers& layers = Window().layers;
  // Ids from an earlier generation of the layer table are withheld; callers then get zeros, the
  // same as before creation.
  return layers.generation == DrawingLayerGeneration() ? layers : kNone;
}

void CreateMapScreenLayers() {
  MapWindow& window = Window();
  // A matching generation is not enough, since the initial 0 could match too; the map image id
  // shows that layers were made.
  if (window.layers.generation == DrawingLayerGeneration() && window.layers.mapImage != 0) return;
  const bool strip = IsDataStripShown();
  const GraphicsControllerState& controller = GetGraphicsRequest().controller;
  MapScreenLayers& layers = window.layers;
  // Must be set before UpdateVisibleWindow below, which reaches the map image id through
  // GetMapScreenLayers and would otherwise get 0.
  layers.generation = DrawingLayerGeneration();
  layers.mapImage = CreateDrawingLayer(MapWindow::StartPlacement(strip));
  const SurfacePoint marker = GetPositionMarkerPoint();
  // Row 7 of the sprite falls on the marker point: y 132 gives rows 125..140. MarkerRectAt uses
  // the same geometry, so change both together.
  const SurfaceRect markerRect{(marker.x & kLayerAlignMaskX) - kMarkerSize / 2,
                               (marker.x & kLayerAlignMaskX) + kMarkerSize / 2 - 1, marker.y - 7, marker.y + 8};
  layers.markerImage = CreateDrawingLayer(SpriteLayer(markerRect, kSpriteMarkerImage, controller.spriteComposition));
  layers.markerMask = CreateDrawingLayer(SpriteLayer(markerRect, kSpriteMarkerMask, controller.maskComposition));
  layers.headingIndicator = CreateDrawingLayer(
      SpriteLayer({kHeadingIndicatorLeft, kHeadingIndicatorLeft + kSpriteSize - 1, 0, kSpriteSize - 1},
                  kSpriteHeadingIndicator, kRasterCopy));
  // Rows 248..259 are the last twelve of the 260-row window. Without the strip the layer is still
  // made, then disabled.
  layers.scalePanel = CreateDrawingLayer(
      SpriteLayer({0, kScalePanelNarrowRight, kScalePanelTop, kScalePanelBottom}, kSpriteScalePanel, kRasterCopy));
  if (!strip) DisableDrawingLayer(layers.scalePanel);
  UpdateVisibleWindow();
}

MapWindowState& GetMapWindowState() { return Window().state; }

const DrawingLayer& MapImageLayerCopy() { return Window().mapImageCopy; }

void RefreshMapImageLayerCopy() {
  DrawingLayer layer;
  // When the layer can't be read the previous copy stays, so conversions continue with the last
  // known placement.
  if (GetDrawingLayer(layer, GetMapScreenLayers().mapImage)) Window().mapImageCopy = layer;
}

void UpdateVisibleWindow() {
  RefreshMapImageLayerCopy();
  Window().state.visible = VisibleOf(Window().mapImageCopy);
}

// Uses the rectangles as they stand, so call UpdateVisibleWindow first after a scroll. Index 0 is
// the upper left corner, index 1 the lower right.
void UpdateMapWindowCorners() {
  MapWindowState& s = Window().state;
  s.imageCorners[0] = ScreenToGeo(s.image.left, s.image.top);
  s.imageCorners[1] = ScreenToGeo(s.image.right, s.image.bottom);
  s.visibleCorners[0] = ScreenToGeo(s.visible.left, s.visible.top);
  s.visibleCorners[1] = ScreenToGeo(s.visible.right, s.visible.bottom);
}

void GetMapWindowRect(SurfaceRect& rect) {
  DrawingLayer layer;
  // The layer is read only to learn whether it exists; the result is the stored rectangle, which
  // may be older than the layer's present placement.
  if (GetDrawingLayer(layer, GetMapScreenLayers().mapImage)) {
    rect = Window().state.visible;
    return;
  }
  rect = VisibleOf(MapWindow::StartPlacement(IsDataStripShown()));
}

// With the starting strip placement, image point (192, 194) becomes 0 - 72 + 192 = 120 and 0 - 62
// + 194 = 132. Nothing is clipped, so results may lie off the screen.
SurfacePoint BitmapToScreen(int32_t x, int32_t y) {
  const DrawingLayer& l = Window().mapImageCopy;
  return {l.left - l.sourceX + x, l.top - l.sourceY + y};
}

MapImagePoint ScreenToBitmap(int32_t x, int32_t y) {
  const DrawingLayer& l = Window().mapImageCopy;
  return {l.sourceX - l.left + x, l.sourceY - l.top + y};
}

bool IsDataStripShown() { return ReadSetting(setting::MapDataStripShown) == 1; }

SurfacePoint GetPositionMarkerPoint() { return IsDataStripShown() ? kMarkerPointWithStrip : kMarkerPointFull; }

int IsPointInMapWindow(int32_t x, int32_t y, int32_t margin) {
  const MapWindowState& s = Window().state;
  // The left and top limits are inside, the right and bottom ones outside. The margin shrinks only
  // the image; the visible window is tested without one.
  if (x < s.image.left + margin || x >= s.image.right - margin || y < s.image.top + margin ||
      y >= s.image.bottom - margin)
    return 0;
  return IsPointInVisibleWindow(x, y, 0) ? 2 : 1;
}

bool IsPointInVisibleWindow(int32_t x, int32_t y, int32_t margin) {
  const SurfaceRect& v = Window().state.visible;
  // Edge pixels don't count: columns 72..311 with margin 0 admit 73..310.
  return v.left + margin < x && x < v.right - margin && v.top + margin < y && y < v.bottom - margin;
}

SurfaceRect MarkerRectAt(int32_t x, int32_t y) {
  const SurfacePoint s = BitmapToScreen(x, y);
  const int32_t left = (s.x & kLayerAlignMaskX) - kMarkerSize / 2;
  return {left, left + kMarkerSize - 1, s.y - 7, s.y + 8};
}

void UpdateLatitudeLimitRows() {
  MapWindow& window = Window();
  const MapTransform* transform = CurrentMapTransform();
  if (transform == nullptr || transform->Valid == 0) {
    // Row -1 lies above the image, so without a valid transform neither limit falls on it.
    window.northRow = window.southRow = kNoRow;
    return;
  }
  window.northRow = GeoToScreen(0.0, kLatitudeLimit).y;
  window.southRow = GeoToScreen(0.0, -kLatitudeLimit).y;
}

int32_t NorthLimitRow() { return Window().northRow; }
int32_t SouthLimitRow() { return Window().southRow; }

}  // namespace ostrel
