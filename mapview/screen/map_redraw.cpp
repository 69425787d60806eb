/*
 * Renders the map into the image surface and then draws the overlays over it, keeping between
 * calls what is still owed. RenderMapImage marks the overlays as pending and runs the render,
 * whose result RunMapRender keeps both as the last result and as the pending render.
 * RedrawMapOverlays first repeats an incomplete render and draws over the image once the result is
 * complete. ZoomByKeys uses the same render for zoom steps, showing the new scale before the
 * slower map drawing starts.
 */
#include "mapview/screen/map_redraw.h"

#include "frame/settings/settings_store.h"
#include "frame/window/main_window.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/raster/raster_layer.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/render/render_state.h"
#include "mapview/render/street_labeler.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/screen/map_zoom_step.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/screen/track_trail.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_extensions.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_zoom.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

// GetMapRedrawState takes its third word from renderResult, not from words[2].
struct RedrawState {
  int32_t renderResult = kRenderComplete;
  int32_t pendingRender = 0;  // non-zero: the last render must be repeated
  uint8_t overlaysPending = 0;
  int32_t words[3] = {0, 2, kRenderComplete};
};

RedrawState gRedraw;
// InitMapRedrawState doesn't reset this count, so a value remembered by a caller stays comparable.
// Compare for a difference, not for order, as the count can wrap.
uint32_t renderCount = 0;

// Every map image point that is kept beside a geographic position follows
// a new view: both view records.
void RecomputeViewRecordPoints() {
  for (int n : {kCursorViewRecord, kPositionViewRecord}) {
    MapViewRecord& record = GetMapViewRecord(n);
    const MapImagePoint p = GeoToScreen(record.Longitude, record.Latitude);
    record.X = p.x;
    record.Y = p.y;
  }
}

}  // namespace

void InitMapRedrawState() {
  gRedraw = RedrawState{};
  MapRenderAborted() = 0;
}

void GetMapRedrawState(int32_t words[3]) {
  words[0] = gRedraw.words[0];
  words[1] = gRedraw.words[1];
  words[2] = gRedraw.renderResult;
}

int32_t LastRenderResult() { return gRedraw.renderResult; }

bool IsRenderPending() { return gRedraw.pendingRender != 0; }

uint32_t MapRenderCount() { return renderCount; }

uint8_t& OverlaysPending() { return gRedraw.overlaysPending; }

void RenderMapImage(uint32_t) {
  const uint8_t surface = SetCurrentSurface(kSurfaceMapImage);
  InvalidateWaypointOverlay();
  SetMapRenderBusy();
  // Set before the render, so the overlays still wait if it is interrupted.
  gRedraw.overlaysPending = 1;
  // The viewport is the full image even when RunMapRender goes on to ask for the narrower Track Up
  // square.
  if (MapTransform* transform = CurrentMapTransform()) transform->SetViewport(kRenderRequestFull);
  RunMapRender();
  ClearMapRenderBusy();
  UpdateLatitudeLimitRows();
  SetCurrentSurface(surface);
}

// The course mode is read once, so the pan lock and the request can't disagree. A result of 3
// (incomplete) is also the non-zero pending mark; a later complete pass sets it back to 0.
int32_t RunMapRender() {
  const bool trackUp = IsTrackUpRender();
  SetMapPanLocked(trackUp);
  const int32_t result = RunRenderPass(trackUp ? kRenderRequestTrackUp : kRenderRequestFull);
  ++renderCount;
  gRedraw.renderResult = result;
  gRedraw.pendingRender = result;
  return result;
}

int32_t RunRenderPass(const ImageRect& request) {
  // The lines drawn last belong to the old image and are forgotten before the new one is drawn;
  // the goto line is also erased, which in exclusive-or needs the pixels it was drawn on.
  ResetProfileLine();
  ResetGotoLine();
  ResetTrackTrail();
  // Street names are placed over the whole image, but where the placement
  // leaves a choice they go where the map window will show them whole.
  const SurfaceRect window = RecentredMapWindow();
  // SurfaceRect holds left, right, top, bottom, but the frame takes left, top, right, bottom, so
  // the fields are passed by name.
  BeginLabelFrame(request, {window.left, window.top, window.right, window.bottom});
  // The waypoints' symbols and names, drawn over the map after it, keep
  // their places: the map's names go elsewhere.
  KeepWaypointRoom();
  MapSet* set = CurrentMapSet();
  if (set == nullptr || set->OpenStatus == 0) {
    // No map to draw: the image is the background, and it is complete.
    const uint8_t surface = SetCurrentSurface(kSurfaceMapImage);
    ClearCurrentSurface();
    SetCurrentSurface(surface);
    // Reporting the empty image as complete keeps RedrawMapOverlays from rendering again on every
    // pass while no map is open.
    return kRenderComplete;
  }
  set->RenderView(request);
  const RenderState& s = GetRenderState();
  const bool incomplete = MapRenderAborted() != 0 || s.aborted != 0 || s.queryBlocked != 0;
  return incomplete ? kRenderIncomplete : kRenderComplete;
}

int RedrawMapOverlays() {
  int repeated = 0;
  if (gRedraw.pendingRender != 0) {
    RunMapRender();
    repeated = 1;
  }
  const uint32_t word = GetMapRefresh();
  // The zoom words are compared as whole values: a zoom bit together with other bits does not stop
  // the overlays here.
  if (word < kMapRefreshOverlays || word == kMapRefreshZoomIn || word == kMapRefreshZoomOut) return repeated;
  if (IsMapRefreshAborted()) return repeated;
  // Overlays need a finished image beneath them. If the repeated render above was interrupted
  // again, they stay pending for the next pass.
  if (gRedraw.overlaysPending == 0 || gRedraw.renderResult != kRenderComplete) return repeated;
  const uint8_t surface = SetCurrentSurface(kSurfaceMapImage);
  DrawRasterMapLayer();
  RedrawTrackTrail();
  // The raster layer comes first so that it doesn't cover the lines and symbols. The route number
  // found here is needed by DrawRouteWaypoints below.
  const int route = DrawNavigationLines();
  // An aborted waypoint pass returns 1, which keeps the overlays pending, so the next pass draws
  // them again.
  gRedraw.overlaysPending = uint8_t(DrawWaypointOverlay(1));
  DrawRouteWaypoints(route);
  DrawPointListOverlay();
  DrawProfileLine();
  if (auto drawOver = GetMapExtensions().drawOverImage) drawOver();
  SetCurrentSurface(surface);
  FlushMapLayersNow();
  return repeated;
}

uint32_t ZoomByKeys(uint32_t direction) {
  SetLastKeyCode(-1);
  const GeoPoint centre = GetViewCentreGeo();
  CenterMapOn(centre.Longitude, centre.Latitude);
  const int panel = GetMapScreenLayers().scalePanel;
  if (ReadSetting(setting::MapDataStripShown) == 1) {
    EnableDrawingLayer(panel);
  } else {
    DisableDrawingLayer(panel);
  }
  ClearScaleArea();
  for (;;) {
    int16_t level = GetZoomLevel();
    bool changed = false;
    // Level 1 is the lowest that can be shown, so zooming in needs at least level 2. A direction
    // without the zoom-in bit counts as zooming out.
    const bool possible = (direction & kMapRefreshZoomIn) != 0 ? level >= 2 : level < GetMaxZoomLevel();
    if (possible) {
      StepZoom(direction);
      // The level is read back because a step may change nothing; then no render is made.
      const int16_t now = GetZoomLevel();
      if (now != level) {
        level = now;
        changed = true;
        WriteSetting(setting::MapZoomLevel, int16_t(level));
      }
    }
    // The text is rebuilt before it is drawn, since DrawScaleDisplay shows the stored text and
    // doesn't compute it. The flush below brings it to the window before the render begins.
    ResetScaleDisplay();
    DrawScaleDisplay();
    PrepareCursorInfoText(GetMapCursorInfoLines().count);
    FlushMapLayersNow();
    MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
    // The fix is in radians, the view record in degrees. The degrees must be set before the image
    // points are computed from them.
    position.Latitude = position.Fix.latitude * kRadToDeg;
    position.Longitude = position.Fix.longitude * kRadToDeg;
    RecomputeViewRecordPoints();
    RequestMapRefresh(kMapRefreshOverlays);
    // With an unchanged level this value stays, and the loop ends with 0 below without polling for
    // another key.
    uint32_t r = kMapRefreshOverlays;
    if (changed) {
      RenderMapImage(kMapRefreshOverlays);
      WriteSetting(setting::MapZoomLevel, int16_t(level));
      // Read again after the render to catch requests that arrived while it ran.
      r = GetMapRefresh();
      ClearMapSelection();
      FlushMapLayersNow();
    }
    if (IsMapRefreshAborted()) return 1;
    if (r <= kMapRefreshOverlays) return 0;
    // Another zoom key continues the loop with the new direction; any other word goes back to the
    // caller to be handled.
    const uint32_t next = PollMapKeyRefresh();
    if (next != kMapRefreshZoomIn && next != kMapRefreshZoomOut) return next;
    direction = next;
  }
}

}  // namespace ostrel
