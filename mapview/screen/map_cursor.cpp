/*
 * Holds the one map cursor and draws it through drawing layers, or as a cross-hair in the other
 * style. InitMapCursor creates the layers, and a move clamps the position and then places them;
 * placing alone draws nothing. Drawing happens in RefreshCursorLayers, which flushes the cursor's
 * own layers, or in RecomposeCursorLayers, which first copies the changed map parts and then lays
 * the cursor over them. The layer ids count only while the stored generation equals that of the
 * layer table, so the routines that place or draw return early when it differs.
 */
#include "mapview/screen/map_cursor.h"

#include <algorithm>

#include "frame/base/critical_section.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/window/map_sprite_art.h"
#include "mapview/view/map_view_record.h"
#include "mapview/screen/map_update.h"

namespace ostrel {
namespace {

constexpr int32_t kRestoreMargin = 8;
constexpr int32_t kScreenRight = 239;
constexpr int32_t kScreenBottom = 319;

// Describes a sprite-sized layer into the cursor screen, with inclusive edges, hence the - 1. A
// sprite source starts at the even image's slot, even for the mask; PositionCursorLayers sets the
// real source at each placement.
DrawingLayer CursorLayerSpec(uint8_t source, uint8_t mode, uint8_t tag) {
  DrawingLayer layer;
  const SurfacePoint at = SpriteSlotPoint(kSpriteCursorImageEven);
  layer.left = 0;
  layer.right = kSpriteSize - 1;
  layer.top = 0;
  layer.bottom = kSpriteSize - 1;
  layer.sourceX = source == kSurfaceSprites ? at.x : 0;
  layer.sourceY = source == kSurfaceSprites ? at.y : 0;
  layer.rasterMode = mode;
  layer.sourceSurface = source;
  layer.targetSurface = kSurfaceCursorScreen;
  layer.tag = tag;
  return layer;
}

// Places a layer on a screen rectangle cut to the screen; a cut left or top
// edge moves the source point with it.
void PlaceClipped(int id, SurfaceRect r, SurfacePoint source) {
  // Subtracting the negative edge moves the source inwards: left -5 with source x 10 becomes left
  // 0 with source x 15. The right and bottom cuts leave the source as it is.
  if (r.left < 0) source.x -= r.left, r.left = 0;
  if (r.top < 0) source.y -= r.top, r.top = 0;
  r.right = std::min(r.right, kScreenRight);
  r.bottom = std::min(r.bottom, kScreenBottom);
  PlaceDrawingLayer(id, r.left, r.right, r.top, r.bottom, source.x, source.y);
}

bool CursorLayersCurrent(const MapCursor& cursor) { return cursor.generation == DrawingLayerGeneration(); }

}  // namespace

MapCursor& GetMapCursor() {
  static MapCursor cursor;
  return cursor;
}

void InitMapCursor() {
  MapCursor& cursor = GetMapCursor();
  // The limits lie 8 pixels inside the screen: 239 - 8 is 231 and 319 - 8 is 311.
  cursor.xMin = 8;
  cursor.xMax = 231;
  cursor.yMin = 8;
  cursor.yMax = 311;
  cursor.atLeft = cursor.atRight = cursor.atTop = cursor.atBottom = 0;
  cursor.suspended = 0;
  // A repeated call resets the position and limits but keeps the layers, unless the layer table
  // has moved to a new generation.
  if (!CursorLayersCurrent(cursor) || cursor.imageLayer == 0) {
    const GraphicsControllerState& controller = GetGraphicsRequest().controller;
    cursor.generation = DrawingLayerGeneration();
    // The spec is sprite-sized, so the base layer is widened to the full screen.
    DrawingLayer base = CursorLayerSpec(kSurfaceScreen, kRasterCopy, 0);
    base.right = kScreenRight;
    base.bottom = kScreenBottom;
    SetCompositionBaseLayer(CreateDrawingLayer(base));
    cursor.imageLayer = CreateDrawingLayer(CursorLayerSpec(kSurfaceSprites, controller.spriteComposition, 1));
    cursor.maskLayer = CreateDrawingLayer(CursorLayerSpec(kSurfaceSprites, controller.maskComposition, 2));
    cursor.restoreLayer = CreateDrawingLayer(CursorLayerSpec(kSurfaceScreen, kRasterCopy, 0));
  }
  cursor.x = 119;
  cursor.y = 159;
  PositionCursorLayers(cursor.x, cursor.y);
}

void PositionCursorLayers(int32_t x, int32_t y) {
  const MapCursor& cursor = GetMapCursor();
  if (!CursorLayersCurrent(cursor)) return;
  const MapBitmap& sprite = *MapSpritePlacements()[kSpriteCursorImageEven].bitmap;
  const int32_t w = sprite.width, h = sprite.height;
  // An odd x is drawn from the left edge of the even column before it: 120 and 121 give the same
  // rectangle, and just the choice of the even or odd sprite slots differs.
  const int32_t phase = x & 1;
  SurfaceRect r;
  r.left = x - ((w / 2) & kLayerAlignMaskX) - phase;
  r.right = r.left + (w & kLayerAlignMaskX) - 1;
  // The rows are inclusive: a sprite 16 high at y 159 would cover rows 152 to 167.
  r.top = y - h / 2 + 1;
  r.bottom = r.top + h - 1;
  PlaceClipped(cursor.imageLayer, r, SpriteSlotPoint(phase ? kSpriteCursorImageOdd : kSpriteCursorImageEven));
  PlaceClipped(cursor.maskLayer, r, SpriteSlotPoint(phase ? kSpriteCursorMaskOdd : kSpriteCursorMaskEven));
  // The restored area reaches 8 pixels past the sprite on each side, so a flush also wipes cursor
  // pixels left a short way outside its present place.
  const SurfaceRect grown{r.left - kRestoreMargin, r.right + kRestoreMargin, r.top - kRestoreMargin,
                          r.bottom + kRestoreMargin};
  // The restore layer copies surface 1 to the same place of surface 0.
  const SurfacePoint corner{std::max(grown.left, 0), std::max(grown.top, 0)};
  // The corner is cut to the screen beforehand and serves as both target and source, so the two
  // stay equal.
  PlaceClipped(cursor.restoreLayer, {corner.x, grown.right, corner.y, grown.bottom}, corner);
}

void SetMapCursorPosition(int32_t x, int32_t y) {
  MapCursor& cursor = GetMapCursor();
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. With the start limits x ends up in 8..230 and y in 9..311.
  cursor.x = std::clamp(x, cursor.xMin, std::max(cursor.xMin, cursor.xMax - 1));
  cursor.y = std::clamp(y, cursor.yMin + 1, std::max(cursor.yMin + 1, cursor.yMax));
  PositionCursorLayers(cursor.x, cursor.y);
}

void GetMapCursorPosition(int16_t& x, int16_t& y) {
  const MapCursor& cursor = GetMapCursor();
  x = int16_t(cursor.x);
  y = int16_t(cursor.y);
}

SurfacePoint GetMapCursorPoint() { return {GetMapCursor().x, GetMapCursor().y}; }

// The present position is not clamped again here; new limits take hold at the next
// SetMapCursorPosition.
void SetMapCursorLimits(const SurfaceRect& limits) {
  MapCursor& cursor = GetMapCursor();
  cursor.xMin = limits.left;
  cursor.xMax = limits.right;
  cursor.yMin = limits.top;
  cursor.yMax = limits.bottom;
}

void ShowMapCursor() { GetMapCursor().shown = 1; }
void HideMapCursor() { GetMapCursor().shown = 0; }
bool IsMapCursorShown() { return GetMapCursor().shown != 0; }

void SuspendMapCursor() {
  MapCursor& cursor = GetMapCursor();
  if (cursor.suspended) return;
  cursor.suspended = 1;
  if (IsSpriteCursorStyle() && CursorLayersCurrent(cursor)) FlushDrawingLayer(cursor.restoreLayer);
}

void ResumeMapCursor() {
  GetMapCursor().suspended = 0;
  RefreshCursorLayers();
}

bool IsMapCursorSuspended() { return GetMapCursor().suspended != 0; }

void SetMapCursorSuspended(bool suspended) { GetMapCursor().suspended = suspended ? 1 : 0; }

void RefreshCursorLayers() {
  const MapCursor& cursor = GetMapCursor();
  if (cursor.suspended || !cursor.shown || !IsMapCursorDrawn() || !CursorLayersCurrent(cursor)) return;
  if (IsSpriteCursorStyle()) {
    // The order matters: the map goes back first, then the mask, then the image. Restoring later
    // would wipe the sprite just drawn.
    FlushDrawingLayer(cursor.restoreLayer);
    FlushDrawingLayer(cursor.maskLayer);
    FlushDrawingLayer(cursor.imageLayer);
  } else {
    DrawCursorCrossHair();
  }
}

void RefreshMapOverlays() {
  FlushMapLayers();
  RecomposeCursorLayers();
}

void RecomposeCursorLayers() {
  const MapCursor& cursor = GetMapCursor();
  if (!CursorLayersCurrent(cursor)) return;
  CriticalSectionGuard lock(GlobalDataLock());
  const int base = CompositionBaseLayer();
  // When nothing is copied the cursor needs no redraw, and the dirty rectangles stay as they are.
  if (!CopyLayerToSurface(base)) return;
  if (cursor.shown && !cursor.suspended && IsMapCursorDrawn()) {
    DrawingLayer b;
    GetDrawingLayer(b, base);
    const int16_t l = int16_t(b.left), t = int16_t(b.top), r = int16_t(b.right), bt = int16_t(b.bottom);
    const bool sprites = IsSpriteCursorStyle();
    // The base layer's rectangle is marked dirty on the mask and the image, so that both are laid
    // over the area just copied. Each mark is reset right after use and does not carry over to the
    // next pass.
    AddLayerDirtyRect(cursor.maskLayer, l, t, r, bt);
    if (sprites) CopyLayerToSurface(cursor.maskLayer);
    ResetLayerDirtyRect(cursor.maskLayer);
    AddLayerDirtyRect(cursor.imageLayer, l, t, r, bt);
    if (sprites) {
      CopyLayerToSurface(cursor.imageLayer);
    } else {
      DrawCursorCrossHair();
    }
    ResetLayerDirtyRect(cursor.imageLayer);
  }
  ResetLayerDirtyRect(base);
}

void DrawCursorCrossHair() {
  const MapCursor& c = GetMapCursor();
  GraphicsOpRequest& request = GetGraphicsRequest();
  // The graphics request is shared by the drawing code, so it is saved whole and put back at the
  // end.
  const GraphicsOpRequest saved = request;
  const SurfaceRect& screen = SurfaceEntry(kSurfaceCursorScreen);
  // Each arm is drawn twice, 3 pixels wide in colour 0 and then 1 pixel wide in colour 2, which
  // leaves an outline around the thin line.
  auto arm = [&](SurfacePoint from, SurfacePoint to) {
    LineRequest line;
    line.from = SurfaceToCanvas(from, screen);
    line.to = SurfaceToCanvas(to, screen);
    line.color = 0;
    line.width = 3;
    DrawWideLine(line);
    line.color = 2;
    line.width = 1;
    DrawThinLine(line);
  };
  // The arms stop 4 pixels short of the centre and run 6 past the limits, except the upper one,
  // which starts at row 0. At x 119 with the start limits the horizontal arms span 2 to 115 and
  // 123 to 237.
  arm({c.xMin - 6, c.y}, {c.x - 4, c.y});
  arm({c.x + 4, c.y}, {c.xMax + 6, c.y});
  arm({c.x, 0}, {c.x, c.y - 4});
  arm({c.x, c.y + 4}, {c.x, c.yMax + 6});
  request = saved;
}

bool IsMapPanLocked() { return GetMapCursor().panLocked != 0; }
void SetMapPanLocked(bool locked) { GetMapCursor().panLocked = locked ? 1 : 0; }

bool IsMapCursorMode() { return GetMapViewRecord(kCursorViewRecord).FollowState == kViewFollows; }

void SetMapCursorMode(bool on) {
  GetMapViewRecord(kCursorViewRecord).FollowState = on ? kViewFollows : kViewNotInCursorMode;
}

int GetMapCursorLocation(double& longitude, double& latitude) {
  if (!IsMapCursorMode()) {
    longitude = latitude = 0;
    return 0;
  }
  const MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  longitude = cursor.Longitude;
  latitude = cursor.Latitude;
  return 1;
}

int MapCursorImageLayerId() { return GetMapCursor().imageLayer; }

void SetMapCursorImageLayerId(int id) { GetMapCursor().imageLayer = id; }

}  // namespace ostrel
