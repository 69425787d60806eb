// The map screen's scrolling. The map is rendered into the 384 x 384 map
// image and the map image layer shows a window of it, so small movements of
// the map, by the position or by the cursor, only move the layer's source
// origin inside the image while the position marker layers move the other
// way; only when the window would leave the image, or the view changes in
// a way a shift cannot express, is the image rendered anew around the new
// centre. The image does not wrap around. Shifts keep to the layers'
// 2-pixel columns. GUI thread.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/view/map_types.h"

namespace ostrel {

// Non-zero when the map must not move by (dx, dy) from the screen point
// (x, y): the move would pass latitude +80 going north or -80 going south.
int IsMapCursorMoveBlocked(int32_t x, int32_t y, int32_t dx, int32_t dy);

// Follows a position change of (dx, dy) map image pixels (aligned) with
// direction bits (kLayerMoved...): the marker sprites are drawn anew, the
// map image scrolls under a following map, the marker layers move over a
// held one. 1 when the window left the image and the map was centred and
// rendered anew.
int ScrollMapForPosition(uint8_t directionBits, int32_t dx, int32_t dy);
// Places the map image layer so that the current view record's point lies
// under the marker point (under the cursor while a re-centre is pending),
// clamped to the image; the cursor follows.
void RecentreMapImage();
// The part of the map image (left, right, top, bottom, edges included) that
// the map window shows once RecentreMapImage has placed it for the current
// view: what a new image is drawn for.
SurfaceRect RecentredMapWindow();
// 1 when view record n (0 or 1) could be brought under the marker point by
// a shift of the map image layer; 0 when it lies off the image, the pan
// lock is set, the shift leaves the image or n is not a record number.
int CentreOnViewRecord(int n);
// The position the view is centred on: the middle of the visible window
// while the cursor information box is shown in cursor mode, else the
// current view record's position (degrees).
GeoPoint GetViewCentreGeo();
// The cursor view record from the cursor's place; a pan across the 180th
// meridian nudges the map by 4 pixels and asks for a full refresh.
void UpdateCursorView();

// Switches between the full-screen map (bits with kMapRefreshFullLayout)
// and the map with the data strip; the refresh bits to post: 0x2000 when
// the map image could stay, else the bits asked for.
uint32_t SetMapLayoutMode(uint32_t bits);
// Sizes the scale panel: x 0..59, or 0..239 in the profile layouts (data
// strip, Track Up or orientation 3, elevation layer shown, extra panel 2 or
// 3, the map page able to show it, IsProfileStripPossible, and its profile
// finding data, ProfileFindsData); enabled only with the data strip.
void ConfigureInfoPanelLayer(bool dataStrip, int32_t extraPanel, bool elevationShown);

}  // namespace ostrel
