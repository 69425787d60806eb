// The map cursor: in cursor mode the user moves it over the map with the
// arrow keys instead of following the position (map_cursor_keys.h). It is
// drawn by drawing layers composed into surface 0, the screen image with the
// cursor: a base layer that copies the changed parts of surface 1 there, a
// restore layer that puts surface 1 back around the cursor, and the mask
// and image of the cursor sprite (or, in the cross-hair style, four
// outlined arms drawn straight into surface 0).
//
// The cursor keeps to its limit rectangle: x in xmin..xmax - 1, y in
// ymin + 1..ymax. GUI thread.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

struct MapCursor {
  int32_t xMin = 8, xMax = 231, yMin = 8, yMax = 311;  // limit rectangle
  int32_t x = 119, y = 159;                            // screen position
  uint8_t atLeft = 0, atRight = 0, atTop = 0, atBottom = 0;  // edge-jump flags
  uint8_t suspended = 0, shown = 0, panLocked = 0;
  int restoreLayer = 0, imageLayer = 0, maskLayer = 0;  // the base layer is the composition's
  uint32_t generation = 0;                              // of the layer table the layers belong to
};
MapCursor& GetMapCursor();

// Start values, and the four layers made (once per generation of the layer
// table) and placed; called at start-up by PrepareMapFiles.
void InitMapCursor();
// Clamps the position to the limits, stores it and places the cursor
// layers there.
void SetMapCursorPosition(int32_t x, int32_t y);
void GetMapCursorPosition(int16_t& x, int16_t& y);
SurfacePoint GetMapCursorPoint();
void SetMapCursorLimits(const SurfaceRect& limits);
// Places the restore, image and mask layers for a cursor at (x, y).
void PositionCursorLayers(int32_t x, int32_t y);

void ShowMapCursor();
void HideMapCursor();
bool IsMapCursorShown();
// Suspending takes the cursor out of surface 0 (sprite style); resuming
// draws it again.
void SuspendMapCursor();
void ResumeMapCursor();
bool IsMapCursorSuspended();
// Sets or clears the suspended flag alone.
void SetMapCursorSuspended(bool suspended);

// Draws the cursor into surface 0 at its place (shown, not suspended, a
// cursor style that draws).
void RefreshCursorLayers();
// Flushes the map screen's layers and composes the cursor anew.
void RefreshMapOverlays();
// Copies the changed parts of surface 1 into surface 0 and draws the cursor
// over them.
void RecomposeCursorLayers();
void DrawCursorCrossHair();

// While the pan lock is set (a Track Up render), a pan by the cursor asks
// for a full refresh.
bool IsMapPanLocked();
void SetMapPanLocked(bool locked);

// Cursor mode: the cursor view record is active (its follow state is 0).
bool IsMapCursorMode();
// Enters or leaves cursor mode by the cursor view record's follow state
// alone (start-up and tests; the map screens use SetViewRecordState).
void SetMapCursorMode(bool on);
// 1 with the cursor view's longitude and latitude (degrees) in cursor mode;
// else both 0 and 0.
int GetMapCursorLocation(double& longitude, double& latitude);

// The layer that carries the cursor image (0 for none).
int MapCursorImageLayerId();
void SetMapCursorImageLayerId(int id);

}  // namespace ostrel
