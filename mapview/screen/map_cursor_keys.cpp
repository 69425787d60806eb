#include "mapview/screen/map_cursor_keys.h"

#include <algorithm>

#include "frame/base/atomic_section.h"
#include "frame/window/main_window.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/window/map_window.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_update.h"

namespace ostrel {
namespace {

struct KeyRing {
  uint16_t codes[kMapKeyRingSize] = {};
  int8_t writeIndex = 0;
  int8_t readIndex = 0;
};

KeyRing& Ring() {
  static KeyRing ring;
  return ring;
}

int8_t Next(int8_t index) { return int8_t((index + 1) % kMapKeyRingSize); }

// A key's direction as signs of x and y.
struct Direction {
  int x = 0;
  int y = 0;
};

bool DirectionOf(int code, Direction& d) {
  switch (code) {
    case kMapKeyLeft: d = {-1, 0}; return true;
    case kMapKeyRight: d = {1, 0}; return true;
    case kMapKeyUp: d = {0, -1}; return true;
    case kMapKeyDown: d = {0, 1}; return true;
    case kMapKeyLeftUp: d = {-1, -1}; return true;
    case kMapKeyLeftDown: d = {-1, 1}; return true;
    case kMapKeyRightUp: d = {1, -1}; return true;
    case kMapKeyRightDown: d = {1, 1}; return true;
    default: return false;
  }
}

// 1 pixel on the first press of a key (or with no key held), 4 on its first
// auto-repeat, 8 on further repeats.
int16_t StepOfRepeat(int16_t count) {
  if (count <= 1) return 1;
  return count == 2 ? 4 : 8;
}

// Whether the cursor already stands at the edges the direction points to.
bool AtEdges(const MapCursor& c, const Direction& d) {
  return (d.x >= 0 || c.atLeft) && (d.x <= 0 || c.atRight) && (d.y >= 0 || c.atTop) && (d.y <= 0 || c.atBottom);
}

// Edge-jump mode: the first press towards a side moves the cursor at once
// to that side's limit; a vertical or diagonal jump only where the map may
// go.
void JumpToEdges(MapCursor& c, const Direction& d) {
  const int32_t x = d.x < 0 ? c.xMin : d.x > 0 ? c.xMax : c.x;
  const int32_t y = d.y < 0 ? c.yMin : d.y > 0 ? c.yMax : c.y;
  if (d.y != 0 && IsMapCursorMoveBlocked(c.x, c.y, x - c.x, y - c.y)) return;
  c.x = x;
  c.y = y;
  c.atLeft = d.x < 0;
  c.atRight = d.x > 0;
  c.atTop = d.y < 0;
  c.atBottom = d.y > 0;
}

bool InsideLimits(const MapCursor& c, int32_t x, int32_t y) {
  return x >= c.xMin && x <= c.xMax - 1 && y >= c.yMin + 1 && y <= c.yMax;
}

// The map moves under the cursor: the map image layer's source by the
// shift, the position marker the other way.
void PanUnderCursor(const MapCursor& c, int16_t dx, int16_t dy) {
  const bool blocked = IsMapCursorMoveBlocked(c.x, c.y, dx, dy) != 0;
  const int32_t sx = blocked ? 0 : dx, sy = blocked ? 0 : dy;
  const MapScreenLayers& layers = GetMapScreenLayers();
  if (IsMapPanLocked() || !ScrollDrawingLayer(layers.mapImage, sx, sy))
    RequestMapRefresh(kMapRefreshRecentre | kMapRefreshScrolledOut | kMapRefreshAbort);
  MoveDrawingLayer(layers.markerImage, -sx, -sy);
  MoveDrawingLayer(layers.markerMask, -sx, -sy);
  RefreshMapOverlays();
}

}  // namespace

void PushMapKey(uint16_t code) {
  AtomicSection atomic;
  KeyRing& ring = Ring();
  if (Next(ring.writeIndex) == ring.readIndex) return;  // full: the key is dropped
  ring.codes[ring.writeIndex] = code;
  ring.writeIndex = Next(ring.writeIndex);
}

int PopMapKey() {
  AtomicSection atomic;
  KeyRing& ring = Ring();
  if (ring.readIndex == ring.writeIndex) return -1;
  const uint16_t code = ring.codes[ring.readIndex];
  ring.readIndex = Next(ring.readIndex);
  return code;
}

int MapKeysPending() {
  const KeyRing& ring = Ring();
  return (ring.writeIndex - ring.readIndex + kMapKeyRingSize) % kMapKeyRingSize;
}

int HandleMapCursorKey(int flags) {
  if ((flags & 5) == 0) return 0;
  // A render is pending and only the update cycle ends it: the keys wait
  // in the ring for the next call rather than this one waiting for itself.
  if (GetMapRefresh() & kMapRefreshRecentre) return 0;
  MapCursor& c = GetMapCursor();
  const int16_t step = StepOfRepeat(GetKeyRepeatCount());
  const bool edgeJump = IsCursorEdgeJumpMode();
  int16_t dx = 0, dy = 0;
  for (int code = PopMapKey(); code != -1; code = PopMapKey()) {
    Direction d;
    if (!DirectionOf(code, d)) break;
    if (edgeJump && !AtEdges(c, d)) {
      JumpToEdges(c, d);
      continue;
    }
    dx = int16_t(dx + d.x * step);
    dy = int16_t(dy + d.y * step);
  }
  if (edgeJump && (c.atLeft || c.atRight || c.atTop || c.atBottom)) PositionCursorLayers(c.x, c.y);
  if (dx == 0 && dy == 0) return kMapCursorKeyHandled;

  c.suspended = 0;
  c.x = std::clamp(c.x, c.xMin, std::max(c.xMin, c.xMax - 1));
  c.y = std::clamp(c.y, c.yMin + 1, std::max(c.yMin + 1, c.yMax));
  if (!InsideLimits(c, c.x + dx, c.y + dy)) {
    PanUnderCursor(c, dx, dy);
    return kMapCursorKeyHandled;
  }
  if (!IsMapCursorMoveBlocked(c.x, c.y, dx, dy)) {
    c.x += dx;
    c.y += dy;
  }
  PositionCursorLayers(c.x, c.y);
  if (IsMapCursorDrawn() && !IsSpriteCursorStyle()) {
    RefreshMapOverlays();
  } else {
    RefreshCursorLayers();
  }
  return kMapCursorKeyHandled;
}

void ResetMapCursorKeys() {
  AtomicSection atomic;
  Ring() = KeyRing{};
}

}  // namespace ostrel
