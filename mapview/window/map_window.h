// The map window: the part of the 384 x 384 map image (surface 2) that the
// map screen shows through its map image layer, 240 pixels wide and 260
// high with the data strip (296 without), and the map screen's other
// layers: the position marker (image and mask), the heading indicator and
// the scale panel.
//
// Three coordinate spaces meet here: screen points (0..239, 0..319), map
// image points (0..383 both ways, what GeoToScreen gives) and sprite-surface
// points. The map image layer's placement converts between the first two;
// the conversions use the copy of its record taken at defined moments
// (UpdateVisibleWindow), so that a scroll can be told from the view before
// it. GUI thread.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/view/map_types.h"

namespace ostrel {

inline constexpr int32_t kMapWindowWidth = 240;
inline constexpr int32_t kMapWindowHeightWithStrip = 260;
inline constexpr int32_t kMapWindowHeightFull = 296;
// The map image layer's source origin of a new image: the window centred
// in the image.
inline constexpr int32_t kMapWindowStartX = 72;
inline constexpr int32_t kMapWindowStartYWithStrip = 62;
inline constexpr int32_t kMapWindowStartYFull = 44;
// The info strip of the full-screen map, below its window.
inline constexpr int32_t kCursorInfoStripTop = 296;
inline constexpr int32_t kMarkerSize = 16;

// The layer ids of the map screen (0 until made).
struct MapScreenLayers {
  int mapImage = 0;
  int markerImage = 0;
  int markerMask = 0;
  int headingIndicator = 0;
  int scalePanel = 0;
  uint32_t generation = 0;
};
const MapScreenLayers& GetMapScreenLayers();
// Makes the five layers (once per generation of the layer table), for the
// data strip as the settings have it.
void CreateMapScreenLayers();

struct MapWindowState {
  SurfaceRect image{0, kMapRectRightLimit, 0, kMapRectBottomLimit};
  GeoPoint imageCorners[2];  // under (0, 0) and (383, 383)
  SurfaceRect visible{kMapWindowStartX, kMapWindowStartX + kMapWindowWidth - 1, kMapWindowStartYWithStrip,
                      kMapWindowStartYWithStrip + kMapWindowHeightWithStrip - 1};
  GeoPoint visibleCorners[2];
  int32_t markerSize = kMarkerSize;
};
MapWindowState& GetMapWindowState();

// The copy of the map image layer's record the conversions use, and the
// taking of a fresh one.
const DrawingLayer& MapImageLayerCopy();
void RefreshMapImageLayerCopy();
// A fresh copy, and the visible window taken from it.
void UpdateVisibleWindow();
// The geographic corners of the map image and of the visible window.
void UpdateMapWindowCorners();

// The visible window in map image pixels (left, right, top, bottom). Before
// the map screen's layers exist: the starting window for the data strip
// setting.
void GetMapWindowRect(SurfaceRect& rect);

SurfacePoint BitmapToScreen(int32_t x, int32_t y);
MapImagePoint ScreenToBitmap(int32_t x, int32_t y);
// The screen point the position marker stays on: (120, 132) with the data
// strip, (120, 147) without.
SurfacePoint GetPositionMarkerPoint();
bool IsDataStripShown();
// 0 outside the map image shrunk by margin, 2 strictly inside the visible
// window, else 1.
int IsPointInMapWindow(int32_t x, int32_t y, int32_t margin);
// Strictly inside the visible window shrunk by margin.
bool IsPointInVisibleWindow(int32_t x, int32_t y, int32_t margin);
// The 16 x 16 screen rectangle of the position marker at a map image point.
SurfaceRect MarkerRectAt(int32_t x, int32_t y);

// The map image rows of latitude +80 and -80 at longitude 0; outside
// 0..383 (-1 before the first update) when not on the image. Brought up to
// date with the view by every render and view change.
void UpdateLatitudeLimitRows();
int32_t NorthLimitRow();
int32_t SouthLimitRow();
inline constexpr double kLatitudeLimit = 80.0;

}  // namespace ostrel
