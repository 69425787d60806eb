/*
 * Keeps the state around map redraws and pushes the map screen's layers out. The cursor queries
 * read a shared view record, while the update flag and redraw deadline live here.
 * ScheduleMapRedraw sets the deadline that FlushMapLayersIfDue later tests before it flushes the
 * layers and recomposes the cursor.
 */
#include "mapview/view/map_update.h"

#include <atomic>

#include "frame/window/tick_counter.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_marker.h"
#include "mapview/screen/map_view_record.h"
#include "mapview/screen/map_window.h"

namespace ostrel {
namespace {

constexpr uint32_t kCursorStyleSprite = 0;
constexpr uint32_t kCursorStyleNone = 2;
constexpr uint32_t kEdgeJumpOn = 1;

std::atomic<bool> mapUpdateActive{false};
uint32_t mapRedrawDeadline = 0;

}  // namespace

bool IsMapUpdateActive() { return mapUpdateActive.load(); }

void SetMapUpdateActive(bool active) { mapUpdateActive.store(active); }

bool IsSpriteCursorStyle() { return GetMapViewRecord(kCursorViewRecord).CursorStyle == kCursorStyleSprite; }

bool IsMapCursorDrawn() { return GetMapViewRecord(kCursorViewRecord).CursorStyle != kCursorStyleNone; }

bool IsCursorEdgeJumpMode() { return GetMapViewRecord(kCursorViewRecord).BoxMode == kEdgeJumpOn; }

void ClearCursorDisplayWords() {
  MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  cursor.CursorStyle = 0;
  cursor.BoxMode = 0;
}

void ScheduleMapRedraw(int32_t delay) { mapRedrawDeadline = ReadTickCounter() + uint32_t(delay); }

// The signed difference survives a wrap of the 32-bit counter: with deadline 5, a count of
// 0xFFFFFFF0 gives 21, not due, and 6 gives -1, due. Equality is not yet due.
bool IsMapRedrawDue() { return int32_t(mapRedrawDeadline - ReadTickCounter()) < 0; }

void FlushMapLayers() {
  const MapScreenLayers& layers = GetMapScreenLayers();
  FlushDrawingLayer(layers.mapImage);
  FlushPositionMarker();
  FlushHeadingIndicator();
  FlushDrawingLayer(layers.scalePanel);
  MarkMapCanvasPending();
}

void FlushMapLayersNow() {
  FlushMapLayers();
  RecomposeCursorLayers();
}

void FlushMapLayersIfDue() {
  // The deadline is not cleared by a flush, so later calls keep flushing until ScheduleMapRedraw
  // moves it on.
  if (!IsMapCursorDrawn() || IsMapRedrawDue()) FlushMapLayersNow();
}

void ShowMapAt(double, double) {}

void RotateAndCenter(float, double, double) {}

void ProgressMapDisplay(int16_t) {}

}  // namespace ostrel
