/*
 * Keeps the window on the rendered map image, the position marker layers, the cursor and the view
 * records in step when the position, the cursor or the screen layout changes. Moving the source
 * origin of the map image layer is the cheap way; a new rendering is done or requested when the
 * layer cannot take the place or had to be clamped far from it. The point conversions follow a
 * copy of the layer's placement, so code that moves the layer must bring that copy up to date
 * before it converts points again.
 */
#include "mapview/screen/map_scrolling.h"

#include <algorithm>
#include <cmath>

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_cursor_mode.h"
#include "mapview/screen/map_marker.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/screen/map_redraw.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/screen/map_update.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

constexpr int32_t kDateLineNudge = 4;
// A longitude beyond 90 degrees on one side followed by one beyond 90 on the other side counts as
// crossing the 180th meridian; going from 1 to -1 at the zero meridian does not.
constexpr double kDateLineSide = 90.0;
// A recentring that had to clamp the window by more than this moves the
// map under the cursor visibly: the content and the cursor are refreshed.
constexpr int32_t kLargeClamp = 16;
// Where the layout switch may keep the map image: inside the image less a
// margin, and the view point well inside the window.
constexpr SurfaceRect kReusableImage{2, 381, 1, 382};
constexpr int32_t kReuseMargin = 8;
// Both ends count: rows 248 to 259 are the 12 rows of the scale bar, and a right edge of 59 gives
// 60 columns for its 58 pixels.
constexpr int32_t kScalePanelTop = 248;
constexpr int32_t kScalePanelBottom = 259;
constexpr int32_t kScalePanelNarrowRight = 59;
constexpr int32_t kScalePanelWideRight = 239;
constexpr int32_t kCursorLimitMargin = 6;

bool OnImage(int32_t row) { return row >= 0 && row <= kMapRectBottomLimit; }

// The last row, not the height: ReuseMapImageForLayout adds 1 to get the height back.
int32_t WindowBottom(bool strip) { return (strip ? kMapWindowHeightWithStrip : kMapWindowHeightFull) - 1; }

bool Inside(const SurfaceRect& inner, const SurfaceRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// The mask has to stay exactly over the image, so both layers take the same step.
void MoveMarkerLayers(int32_t dx, int32_t dy) {
  const MapScreenLayers& layers = GetMapScreenLayers();
  MoveDrawingLayer(layers.markerImage, dx, dy);
  MoveDrawingLayer(layers.markerMask, dx, dy);
}

// Whether the map image may stay over a layout change to a window of the
// new height: the view point and both windows well inside the image.
bool ReuseMapImageForLayout(bool strip) {
  const MapScreenLayers& layers = GetMapScreenLayers();
  DrawingLayer layer;
  if (!GetDrawingLayer(layer, layers.mapImage)) return false;
  const MapViewRecord& view = CurrentMapViewRecord();
  const SurfaceRect& visible = GetMapWindowState().visible;
  const int32_t height = WindowBottom(strip) + 1;
  const int32_t sx = layer.sourceX, sy = layer.sourceY;
  const SurfaceRect next{sx, sx + kMapWindowWidth - 1, sy, sy + height - 1};
  // The window on show is tested as well as the next one. Its rectangle must be up to date, which
  // SetMapLayoutMode sees to before the call.
  if (!IsPointInVisibleWindow(view.X, view.Y, kReuseMargin) || !Inside(visible, kReusableImage)) return false;
  // The comparisons are strict: with the origin at column 20 the view point has to lie at column
  // 29 or further right.
  if (!(sx + kReuseMargin < view.X && view.X < sx + kMapWindowWidth - 1 - kReuseMargin &&
        sy + kReuseMargin < view.Y && view.Y < sy + height - 1 - kReuseMargin))
    return false;
  if (!Inside(next, kReusableImage)) return false;
  // Only the bottom edge changes; with the source origin kept, the map pixels stay where they are
  // on the screen.
  if (!PlaceDrawingLayer(layers.mapImage, layer.left, layer.right, layer.top, WindowBottom(strip), sx, sy))
    return false;
  MoveMarkerLayers(0, 0);
  return true;
}

// Where RecentreMapImage puts the map window: the current view record's
// point and the source origin that brings it under the marker point (under
// the cursor while a re-centre is pending), and the window's last row.
struct Recentring {
  MapImagePoint view;
  int32_t sx = 0, sy = 0, bottom = 0;
};

Recentring PlanRecentring() {
  const SurfacePoint target =
      (GetMapRefresh() & kMapRefreshRecentre) ? GetMapCursorPoint() : GetPositionMarkerPoint();
  const MapViewRecord& view = CurrentMapViewRecord();
  const MapImagePoint p = GeoToScreen(view.Longitude, view.Latitude);
  // The column offset goes up to the next column pair: 41 becomes 42, while 40 + 1 is masked back
  // to 40. The row offset is used as it is.
  return {p, (p.x - target.x + 1) & kLayerAlignMaskX, p.y - target.y, WindowBottom(IsDataStripShown())};
}

// A window that would leave the map image is kept inside it.
void ClampIntoImage(int32_t& sx, int32_t& sy, int32_t bottom) {
  if (sx < 0) sx = 0;
  if (sy < 0) sy = 0;
  // A window past the right edge is set back to end one column before the limit; the bottom edge
  // is treated the same way.
  if (sx + kMapWindowWidth - 1 > kMapRectRightLimit) sx = kMapRectRightLimit - (kMapWindowWidth - 1) - 1;
  if (sy + bottom > kMapRectBottomLimit) sy = kMapRectBottomLimit - bottom - 1;
}

}  // namespace

// A rotated map has no fixed row for a latitude, so the latitudes before and after the move are
// compared; otherwise the target row is compared with the image rows of the two limits.
int IsMapCursorMoveBlocked(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  const MapImagePoint p = ScreenToBitmap(x, y);
  if (ReadSetting(setting::MapOrientation) != kOrientationNorthUp && IsMapRotated()) {
    // Past a limit, an empty move would compare equal latitudes below and count as blocked.
    if (dx == 0 && dy == 0) return 0;
    const double before = ScreenToGeo(p.x, p.y).Latitude;
    const double after = ScreenToGeo(p.x + dx, p.y + dy).Latitude;
    // A move that leads back is let through: with the limit at 80, going from 79.9 to 80.1 is
    // blocked, but going from 80.5 to 80.2 is not.
    if (after >= kLatitudeLimit && after >= before) return 1;
    if (after <= -kLatitudeLimit && after <= before) return 1;
    return 0;
  }
  const int32_t north = NorthLimitRow(), south = SouthLimitRow();
  // With both limit rows off the image no move is held back. Rows grow southward, so a negative dy
  // is checked against the north row and a positive one against the south row.
  if (!OnImage(north) && !OnImage(south)) return 0;
  const int32_t row = p.y + dy;
  if (dy < 0 && row <= north) return 1;
  if (dy > 0 && row >= south) return 1;
  return 0;
}

int ScrollMapForPosition(uint8_t directionBits, int32_t dx, int32_t dy) {
  // Without movement the direction bits are void, so a following map is neither scrolled nor
  // rendered again.
  if (dx == 0 && dy == 0) directionBits = 0;
  DrawPositionMarkerSprites();
  int recentred = 0;
  const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  if (position.FollowState == kViewHeld) MoveMarkerLayers(dx, dy);
  if (position.FollowState == kViewFollows && directionBits != 0) {
    // A zero result means the layer could not be shifted that far; only then is the map centred
    // and rendered here, which the caller learns from the 1.
    if (ScrollDrawingLayer(GetMapScreenLayers().mapImage, dx, dy)) {
      UpdateVisibleWindow();
    } else {
      CenterMapOn(position.Longitude, position.Latitude);
      RenderMapImage(kMapRefreshOverlays);
      ResetScaleDisplay();
      recentred = 1;
    }
  }
  FlushMapLayersIfDue();
  return recentred;
}

// Works out the result of RecentreMapImage without moving anything, using the same plan and the
// same clamp. The two must be changed together, or the image would be drawn for another window
// than the one shown.
SurfaceRect RecentredMapWindow() {
  CriticalSectionGuard lock(GlobalDataLock());
  Recentring r = PlanRecentring();
  // RecentreMapImage's test: whether the map image layer takes the place.
  if (!DrawingLayerPlaceFits(GetMapScreenLayers().mapImage, 0, kMapWindowWidth - 1, 0, r.bottom, r.sx, r.sy))
    ClampIntoImage(r.sx, r.sy, r.bottom);
  // The layer keeps its source on a column pair.
  const int32_t sx = r.sx & kLayerAlignMaskX;
  return {sx, sx + kMapWindowWidth - 1, r.sy, r.sy + r.bottom};
}

void RecentreMapImage() {
  const MapScreenLayers& layers = GetMapScreenLayers();
  {
    // The view record, the layer, the cursor and the pending re-centre change under one lock, so
    // another holder of the lock does not meet a half-finished move.
    CriticalSectionGuard lock(GlobalDataLock());
    const Recentring plan = PlanRecentring();
    MapViewRecord& view = CurrentMapViewRecord();
    view.X = plan.view.x;
    view.Y = plan.view.y;
    const int32_t bottom = plan.bottom;
    int32_t sx = plan.sx, sy = plan.sy;
    if (!PlaceDrawingLayer(layers.mapImage, 0, kMapWindowWidth - 1, 0, bottom, sx, sy)) {
      ClampIntoImage(sx, sy, bottom);
      // The clamp is measured against the plan: a planned column of -20 ends at 0, which is 20 off
      // and asks for a new image; -10 does not.
      if (std::abs(sx - plan.sx) > kLargeClamp || std::abs(sy - plan.sy) > kLargeClamp)
        RequestMapRefresh(kMapRefreshFull | kMapRefreshAbort);
      PlaceDrawingLayer(layers.mapImage, 0, kMapWindowWidth - 1, 0, bottom, sx, sy);
    }
    // The copy has to take over the new placement before BitmapToScreen, or the cursor would be
    // set to where the point lay before the move.
    RefreshMapImageLayerCopy();
    const SurfacePoint s = BitmapToScreen(view.X, view.Y);
    SetMapCursorPosition(s.x, s.y);
    // Cleared only after the planning, which reads this bit to choose the cursor instead of the
    // marker point.
    ClearMapRefresh(kMapRefreshRecentre);
  }
  SetCursorLimitsToMapWindow();
}

int CentreOnViewRecord(int n) {
  if (n != kCursorViewRecord && n != kPositionViewRecord) return 0;
  MapViewRecord& record = GetMapViewRecord(n);
  // The record's image point is renewed even when the method then returns 0.
  const MapImagePoint p = GeoToScreen(record.Longitude, record.Latitude);
  record.X = p.x;
  record.Y = p.y;
  ClearMapSelection();
  if (IsPointInMapWindow(p.x, p.y, 0) == 0 || IsMapPanLocked()) return 0;
  const SurfacePoint marker = GetPositionMarkerPoint();
  const SurfacePoint onScreen = BitmapToScreen(p.x, p.y);
  // Half a step is added before masking, so the shift goes to a near multiple and not always down:
  // with a step of 2, a distance of 5 becomes 6 and 4 stays 4.
  const int32_t dx = (kLayerAlignX / 2 - marker.x + onScreen.x) & kLayerAlignMaskX;
  const int32_t dy = (kLayerAlignY / 2 - marker.y + onScreen.y) & kLayerAlignMaskY;
  if (dx != 0 || dy != 0) {
    const int scrolled = ScrollDrawingLayer(GetMapScreenLayers().mapImage, dx, dy);
    MoveMarkerLayers(-dx, -dy);
    if (!scrolled) return 0;
  }
  UpdateVisibleWindow();
  // The shift has moved the image under the screen, so the point is converted again; the earlier
  // screen point may no longer hold.
  const SurfacePoint cursor = BitmapToScreen(p.x, p.y);
  SetMapCursorPosition(cursor.x, cursor.y);
  PlaceMarkerLayers();
  FlushMapLayers();
  ResetScrollRemainders();
  return 1;
}

GeoPoint GetViewCentreGeo() {
  if (IsMapCursorMode() && IsCursorEdgeJumpMode()) {
    const SurfaceRect& v = GetMapWindowState().visible;
    // The edges are inclusive, hence the + 1: left 10 and right 249 give 10 + 240 / 2 = 130.
    return ScreenToGeo(v.left + (v.right - v.left + 1) / 2, v.top + (v.bottom - v.top + 1) / 2);
  }
  const MapViewRecord& view = CurrentMapViewRecord();
  return {view.Longitude, view.Latitude};
}

void UpdateCursorView() {
  const SurfacePoint marker = GetPositionMarkerPoint();
  // Has to be taken before the copy is refreshed: the same screen point is converted with the old
  // and the new placement, and a difference shows that the map has moved beneath it.
  const MapImagePoint before = ScreenToBitmap(marker.x, marker.y);
  RefreshMapImageLayerCopy();
  const MapImagePoint after = ScreenToBitmap(marker.x, marker.y);
  if (before != after) {
    const double oldLongitude = ScreenToGeo(before.x, before.y).Longitude;
    const double newLongitude = ScreenToGeo(after.x, after.y).Longitude;
    const bool east = oldLongitude > kDateLineSide && newLongitude < -kDateLineSide;
    const bool west = oldLongitude < -kDateLineSide && newLongitude > kDateLineSide;
    int32_t dx = 0, dy = 0;
    if (!IsMapRotated() && before.x != after.x) {
      dx = east ? kDateLineNudge : west ? -kDateLineNudge : 0;
    } else if (east || west) {
      // Only a change along one axis gives a nudge.
      const double ux = double(before.x - after.x), uy = double(before.y - after.y);
      // An offset of (3, 4) has length 5, and 0.6 and 0.8 both truncate to 0, so there is no
      // nudge; (0, -6) gives -1 for the row and so dy = -4.
      const double length = std::hypot(ux, uy);
      dx = kDateLineNudge * int32_t(std::trunc(ux / length));
      dy = kDateLineNudge * int32_t(std::trunc(uy / length));
    }
    if (dx != 0 || dy != 0) {
      ScrollDrawingLayer(GetMapScreenLayers().mapImage, dx, -dy);
      MoveMarkerLayers(-dx, dy);
      RequestMapRefresh(kMapRefreshRecentre | kMapRefreshScrolledOut | kMapRefreshAbort);
    }
  }
  const SurfacePoint cursor = GetMapCursorPoint();
  MapImagePoint p = ScreenToBitmap(cursor.x, cursor.y);
  // Clamping comes before ScreenToGeo, so the stored pixel and the stored degrees name the same
  // point even when the cursor lies beyond the image.
  p.x = std::clamp(p.x, 0, kMapRectRightLimit);
  p.y = std::clamp(p.y, 0, kMapRectBottomLimit);
  const GeoPoint g = ScreenToGeo(p.x, p.y);
  MapViewRecord& view = GetMapViewRecord(kCursorViewRecord);
  view.X = p.x;
  view.Y = p.y;
  view.Longitude = g.Longitude;
  view.Latitude = g.Latitude;
  // The fix inside the record is in radians, the record's own position in degrees.
  view.Fix.latitude = g.Latitude * kDegToRad;
  view.Fix.longitude = g.Longitude * kDegToRad;
}

uint32_t SetMapLayoutMode(uint32_t bits) {
  const bool strip = (bits & kMapRefreshFullLayout) == 0;
  if (strip) {
    // The caller's surface selection is put back after the screen has been cleared.
    const uint8_t saved = SetCurrentSurface(kSurfaceScreen);
    ClearCurrentSurface();
    SetCurrentSurface(saved);
  }
  WriteSetting(setting::MapDataStripShown, int32_t(strip ? 1 : 0));
  UpdateVisibleWindow();
  ConfigureInfoPanelLayer(strip, ReadSetting(setting::MapPageExtra), IsTopoLayerShown() != 0);
  if (ReuseMapImageForLayout(strip)) {
    // Reusing the image gave the layer a new bottom edge, so the visible window is worked out
    // again before anything is drawn or identified by it.
    UpdateVisibleWindow();
    DrawScaleDisplay();
    IdentifyUnderCursor(0);
    FlushDrawingLayer(GetMapScreenLayers().scalePanel);
    return kMapRefreshWaypoints;
  }
  if (!strip) IdentifyUnderCursor(0);
  return bits;
}

void ConfigureInfoPanelLayer(bool dataStrip, int32_t extraPanel, bool elevationShown) {
  const int id = GetMapScreenLayers().scalePanel;
  DrawingLayer panel;
  if (!GetDrawingLayer(panel, id)) return;
  // The wide panel with "Max:" only beside a profile that shows and finds
  // data.
  const bool profile = dataStrip && elevationShown && IsProfileStripPossible() &&
                       ProfileShowsData(extraPanel, ReadSetting(setting::MapOrientation));
  const int32_t right = profile ? kScalePanelWideRight : kScalePanelNarrowRight;
  // The layer is placed again only when its right or bottom edge differs, and it keeps its source
  // origin.
  if (panel.right != right || panel.bottom != kScalePanelBottom)
    PlaceDrawingLayer(id, 0, right, kScalePanelTop, kScalePanelBottom, panel.sourceX, panel.sourceY);
  if (dataStrip) {
    EnableDrawingLayer(id);
  } else {
    DisableDrawingLayer(id);
  }
}

}  // namespace ostrel
