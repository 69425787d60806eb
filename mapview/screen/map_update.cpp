/*
 * Turns the bits of the shared refresh word into work on the map image and its layers.
 * RunMapUpdate selects the map image surface and runs one UpdateCycle, which copies the word into
 * w_, follows a scroll, rebuilds or recentres the view and then loops over overlays, renders and
 * zoom steps. Keys enter through TranslateMapKey, whose abort bit cuts a running cycle short
 * between steps. The file-level flags tie the parts together: mapViewShown separates the first
 * view from later ones, while mapRenderBusy and overlaysDirty steer ProgressMapDisplay.
 * InitMapDisplay has to run before the first cycle, because it creates the layers.
 */
#include "mapview/screen/map_update.h"

#include <atomic>

#include "frame/device/device_hooks.h"
#include "frame/settings/settings_store.h"
#include "frame/window/main_window.h"
#include "frame/window/tick_counter.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_cursor_keys.h"
#include "mapview/screen/map_cursor_mode.h"
#include "mapview/screen/map_marker.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/screen/map_redraw.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/screen/map_set_open.h"
#include "mapview/view/map_set.h"
#include "mapview/screen/map_startup.h"
#include "mapview/view/map_zoom.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

constexpr uint32_t kCursorStyleSprite = 0;
constexpr uint32_t kCursorStyleNone = 2;
constexpr uint32_t kEdgeJumpOn = 1;
constexpr const char* kStartupMapSet = "lay_info.ini";

// Keys of the map pages, as the kit translates them.
constexpr int16_t kKeyZoomIn = 2;
constexpr int16_t kKeyZoomOut = 3;
constexpr int16_t kKeyEsc = 1;
constexpr int16_t kKeyPage = 5;
constexpr int16_t kKeyMenu = 8;

// Atomic, unlike the flags below, so it can be read from another thread without a data race.
std::atomic<bool> mapUpdateActive{false};
// A tick counter value that may wrap around; compare it only through the signed difference in
// IsMapRedrawDue.
uint32_t mapRedrawDeadline = 0;
bool mapViewShown = false;
// Consumed by the first ProgressMapDisplay call after it is set, which realigns the layers with
// the new image and clears it.
bool mapRenderBusy = false;
uint8_t overlaysDirty = 1;
bool startupSetOpen = false;
ViewAspect viewAspect;

bool IsCursorKey(int16_t key) {
  switch (key) {
    case kMapKeyLeft:
    case kMapKeyRight:
    case kMapKeyUp:
    case kMapKeyDown:
    // The switch promotes key to int, so a diagonal code above 32767 would not match without the
    // cast that wraps it into the key's range.
    case int16_t(kMapKeyLeftUp):
    case int16_t(kMapKeyLeftDown):
    case int16_t(kMapKeyRightUp):
    case int16_t(kMapKeyRightDown):
      return true;
    default:
      return false;
  }
}

// The key's bits ORed into the word (merge) or replacing it; plain bit
// operations, without the dropping of pending work that a request does.
void SetMapRefreshWord(uint32_t bits, uint8_t merge) {
  if (merge != 0) {
    MergeMapRefresh(bits);
  } else {
    SetMapRefresh(bits);
  }
}

// The scale panel shown with the data strip only, and copied to the screen.
void ShowScalePanelByStrip(bool flush) {
  const int panel = GetMapScreenLayers().scalePanel;
  if (ReadSetting(setting::MapDataStripShown) == 1) {
    EnableDrawingLayer(panel);
  } else {
    DisableDrawingLayer(panel);
  }
  if (flush) FlushDrawingLayer(panel);
}

bool IsSlow() { return GetMapRotationState().slow != 0; }

// One update cycle: the work of the refresh word in order. Returns early
// when the refresh was aborted; the caller ends the cycle either way.
class UpdateCycle {
 public:
  void Run();
  // Stays false when the cycle is aborted before any step has run; RunMapUpdate then skips the
  // layer copy.
  bool ranWork = false;

 private:
  bool Aborted() const { return IsMapRefreshAborted(); }
  void RedrawOverlays() {
    OverlaysPending() = 1;
    RedrawMapOverlays();
  }
  void Identify() const {
    // Tests the word as it stood at the start of the cycle, so the request holds even after w_ has
    // been reloaded or overwritten.
    if ((entry_ & kMapRefreshNoCursorInfo) == 0) IdentifyUnderCursor(0);
  }
  void Read() { w_ = GetMapRefresh(); }
  void FollowScroll();
  bool RebuildAroundViewRecord();
  bool BackToPositionView();
  bool ChangeLayout();
  bool RunLoop();

  uint32_t entry_ = 0;
  // Working copy of the refresh word. Bits posted after the last Read are not seen here, and
  // assigning to it leaves the shared word alone.
  uint32_t w_ = 0;
};

void UpdateCycle::Run() {
  // An abort left pending by the key that ended the previous cycle would otherwise end this one at
  // once.
  ClearMapRefresh(kMapRefreshAbort);
  entry_ = GetMapRefresh();
  RefreshMapImageLayerCopy();
  SyncCursorToPosition();
  // Cleared a second time to drop an abort raised during the two calls above.
  ClearMapRefresh(kMapRefreshAbort);
  Read();
  overlaysDirty = 1;

  FollowScroll();
  // FollowScroll posts this bit itself. w_ was read earlier and may still carry it, in which case
  // RunLoop's exact comparison with the overlays bit fails and the position update done by the
  // scroll is not repeated.
  ClearMapRefresh(kMapRefreshRecentre);
  if ((w_ & kMapRefreshAbort) != 0) return;

  constexpr uint32_t kViewWork = kMapRefreshViewRecord | kMapRefreshPositionView | kMapRefreshFullLayout |
                                 kMapRefreshStripLayout | kMapRefreshWaypoints;
  if ((w_ & kViewWork) != 0) {
    ranWork = true;
    SetLastKeyCode(-1);
    DrawHeadingIndicator(GetMapRotationState().appliedRotationF);
    if ((w_ & (kMapRefreshFullLayout | kMapRefreshStripLayout)) != 0) {
      RecentreMapImage();
      RefreshMapImageLayerCopy();
    }
    // Each test looks at w_ afresh, and the steps reload it, so view work posted during one step
    // can be picked up by the next test.
    if ((w_ & kMapRefreshViewRecord) != 0 && !RebuildAroundViewRecord()) return;
    if ((w_ & kMapRefreshPositionView) != 0 && !BackToPositionView()) return;
    if ((w_ & (kMapRefreshFullLayout | kMapRefreshStripLayout | kMapRefreshWaypoints)) != 0 && !ChangeLayout())
      return;
  }
  if (IsLastRenderComplete()) ProgressMapDisplay(1);
  ranWork = true;
  RunLoop();
}

// The map image follows a scroll; a nudge at the date line posts the bit
// again, so the passes of one cycle are bounded and the rest waits.
void UpdateCycle::FollowScroll() {
  for (int pass = 0; (w_ & kMapRefreshScrolledOut) != 0 && pass < kMaxScrollPasses; ++pass) {
    ranWork = true;
    UpdateCursorView();
    UpdateVisibleWindow();
    // Cleared before the rendering, so that a scroll posted during this pass survives and is found
    // by the Read at its end.
    ClearMapRefresh(kMapRefreshScrolledOut);
    RequestMapRefresh(kMapRefreshRecentre | kMapRefreshOverlays);
    overlaysDirty = 1;
    // Held at 0 during the pass; RedrawOverlays sets it to 1 again when the cycle reaches the
    // overlays.
    OverlaysPending() = 0;
    UpdateMapForPosition();
    const MapImagePoint p = GetScrollAheadPoint();
    const SurfacePoint s = BitmapToScreen(p.x, p.y);
    // A result of 0 lets the map be centred on the point ahead of the movement; otherwise it is
    // rendered about the centre it already has.
    if (IsMapCursorMoveBlocked(s.x, s.y, 0, 0) == 0) {
      const GeoPoint g = ScreenToGeo(p.x, p.y);
      ShowMapAt(g.Longitude, g.Latitude);
    } else {
      ApplyZoomAndRender();
    }
    UpdateMapWindowCorners();
    ClearMapSelection();
    Read();
  }
}

// Copies the selected view into its stored record, sets the follow states to match, and then
// either renders the map or gets by with moving the existing image.
bool UpdateCycle::RebuildAroundViewRecord() {
  MapViewRecord selected;
  const int n = GetSelectedViewRecord(selected);
  MapViewRecord& record = GetMapViewRecord(n);
  CopyViewPosition(record, selected);
  record.HeadingSector = selected.HeadingSector;
  // Exactly one record follows. With the position selected, the cursor record is out of cursor
  // mode and the position follows; with the cursor selected, the cursor follows and the position
  // is held.
  SetViewRecordState(kCursorViewRecord, n == kPositionViewRecord ? kViewNotInCursorMode : kViewFollows);
  SetViewRecordState(kPositionViewRecord, n != kPositionViewRecord ? kViewHeld : kViewFollows);
  bool render = false;
  // Nothing has been rendered yet, so the position record is seeded from the start position, whose
  // fix is in radians while the record's Latitude and Longitude are in degrees.
  if (!mapViewShown) {
    MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
    const PositionFix fix = MapStartPosition();
    position.Fix.latitude = fix.latitude;
    position.Fix.longitude = fix.longitude;
    position.Latitude = fix.latitude * kRadToDeg;
    position.Longitude = fix.longitude * kRadToDeg;
    for (int r : {kCursorViewRecord, kPositionViewRecord}) {
      MapViewRecord& each = GetMapViewRecord(r);
      const MapImagePoint p = GeoToScreen(each.Longitude, each.Latitude);
      each.X = p.x;
      each.Y = p.y;
    }
    render = true;
  } else {
    UpdateVisibleWindow();
    // CentreOnViewRecord is reached only when the earlier conditions are false, and its 0 forces a
    // render.
    render = (w_ & kMapRefreshFull) != 0 || (n == kPositionViewRecord && !IsSlow()) || CentreOnViewRecord(n) == 0;
  }
  RequestMapRefresh(kMapRefreshOverlays);
  if (render) {
    overlaysDirty = 1;
    DrawLoadingBanner();
    const MapViewRecord& target = GetMapViewRecord(n);
    if (!mapViewShown) RotateAndCenter(0.0f, target.Longitude, target.Latitude);
    ShowMapAt(target.Longitude, target.Latitude);
    DrawScaleDisplay();
    ShowScalePanelByStrip(true);
    UpdateMapWindowCorners();
  }
  Read();
  if (!Aborted()) RedrawOverlays();
  if (!Aborted()) Identify();
  // Posted again after the redraw, so that the bit is pending when RunLoop next reads the word and
  // ends the loop after that pass.
  RequestMapRefresh(kMapRefreshOverlays);
  FlushMapLayersNow();
  return true;
}

// Renders unless the map is already shown, no full render is asked for, the rotation state is slow
// and CentreOnViewRecord succeeds in moving the image.
bool UpdateCycle::BackToPositionView() {
  DrawScaleDisplay();
  SetViewRecordState(kCursorViewRecord, kViewNotInCursorMode);
  SetViewRecordState(kPositionViewRecord, kViewFollows);
  const bool render = !mapViewShown || (w_ & kMapRefreshFull) != 0 || !IsSlow() ||
                      CentreOnViewRecord(kPositionViewRecord) == 0;
  RequestMapRefresh(kMapRefreshOverlays);
  // Cleared before the render, so a new request for the position view that arrives during it is
  // kept.
  ClearMapRefresh(kMapRefreshPositionView);
  if (render) {
    overlaysDirty = 1;
    if (UpdateMapForPosition() == 0) {
      const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
      ShowMapAt(position.Longitude, position.Latitude);
    }
    DrawScaleDisplay();
    ShowScalePanelByStrip(false);
    if (IsLastRenderComplete()) ProgressMapDisplay(1);
    UpdateMapWindowCorners();
  }
  Read();
  if (!Aborted()) RedrawOverlays();
  if (!Aborted()) Identify();
  return true;
}

// Returns false only when an abort is found after the render; w_ is then not reloaded.
bool UpdateCycle::ChangeLayout() {
  const int n = IsMapCursorMode() ? kCursorViewRecord : kPositionViewRecord;
  bool render = true;
  // Only a waypoint request without the full bit can avoid the render here. A layout request on
  // its own leaves render true.
  if ((w_ & kMapRefreshWaypoints) != 0 && (w_ & kMapRefreshFull) == 0) {
    UpdateVisibleWindow();
    render = (n == kPositionViewRecord && !IsSlow()) || CentreOnViewRecord(n) == 0;
    overlaysDirty = 0;
  }
  // Reduced to the overlays bit alone, because RunLoop compares for equality: without a render
  // there is no Read below, and this value is what starts its overlay pass.
  w_ = kMapRefreshOverlays;
  RequestMapRefresh(kMapRefreshOverlays);
  if (render) {
    if (IsDataStripShown()) DrawLoadingBanner();
    if (UpdateMapForPosition() == 0) {
      const MapViewRecord& view = CurrentMapViewRecord();
      ShowMapAt(view.Longitude, view.Latitude);
    }
    DrawScaleDisplay();
    ShowScalePanelByStrip(false);
    UpdateMapWindowCorners();
    ClearMapSelection();
    if (Aborted()) return false;
    Read();
  }
  Identify();
  return true;
}

// The loop of overlays, full renders and zoom steps. A word with none of
// the bits the loop serves (0x10, 0x800, 0x20, 0x40) ends it: such bits
// (a view record, a scroll) arrived meanwhile and wait for the next cycle,
// which serves them, rather than keep this one turning.
bool UpdateCycle::RunLoop() {
  for (;;) {
    if (Aborted()) return false;
    const bool cursorMode = IsMapCursorMode();
    // An exact match: overlays together with some other bit, such as a zoom, skip this block
    // unless a full render is also pending.
    if (w_ == kMapRefreshOverlays || (w_ & kMapRefreshFull) != 0) {
      if ((w_ & kMapRefreshFull) == 0) {
        if (!cursorMode) overlaysDirty = 0;
        FlushMapLayersNow();
      } else {
        overlaysDirty = cursorMode ? 1 : 0;
      }
      UpdateMapForPosition();
      if (Aborted()) return false;
      Read();
      Identify();
    }
    if ((w_ & kMapRefreshFull) != 0) {
      RequestMapRefresh(kMapRefreshOverlays);
      DrawScaleDisplay();
      ApplyZoomAndRender();
      if (Aborted()) return false;
      Read();
    }
    // w_ may have been reloaded after the render above, so a zoom key pressed during it is served
    // in this same pass.
    if ((w_ & (kMapRefreshZoomIn | kMapRefreshZoomOut)) != 0) {
      overlaysDirty = 1;
      ZoomByKeys(w_);
      if (Aborted()) return false;
    }
    if (Aborted()) return false;
    SetLastKeyCode(-1);
    RedrawOverlays();
    if (Aborted()) return false;
    Read();
    ProgressMapDisplay(1);
    if (IsLastRenderComplete()) overlaysDirty = 0;
    // A pending overlays bit ends the loop and is cleared by RunMapUpdate. Without it, a word of
    // 0x20 passes both tests and the loop turns again to zoom, while 0x8000 alone ends it at the
    // second test.
    if ((w_ & kMapRefreshOverlays) != 0 || w_ == kMapRefreshAbort || w_ == 0) return true;
    if ((w_ & (kMapRefreshFull | kMapRefreshZoomIn | kMapRefreshZoomOut)) == 0) return true;
  }
}

}  // namespace

bool IsMapUpdateActive() { return mapUpdateActive.load(); }

void SetMapUpdateActive(bool active) { mapUpdateActive.store(active); }

bool IsMapViewShown() { return mapViewShown; }

bool IsMapRenderBusy() { return mapRenderBusy; }

void SetMapRenderBusy() { mapRenderBusy = true; }

void ClearMapRenderBusy() { mapRenderBusy = false; }

uint8_t& OverlaysDirty() { return overlaysDirty; }

bool IsSpriteCursorStyle() { return GetMapViewRecord(kCursorViewRecord).CursorStyle == kCursorStyleSprite; }

bool IsMapCursorDrawn() { return GetMapViewRecord(kCursorViewRecord).CursorStyle != kCursorStyleNone; }

bool IsCursorEdgeJumpMode() { return GetMapViewRecord(kCursorViewRecord).BoxMode == kEdgeJumpOn; }

void ClearCursorDisplayWords() {
  MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  cursor.CursorStyle = 0;
  cursor.BoxMode = 0;
}

void ScheduleMapRedraw(int32_t delay) { mapRedrawDeadline = ReadTickCounter() + uint32_t(delay); }

// The difference stays correct when the counter wraps: with a deadline of 0x0000000A and a counter
// of 0xFFFFFFF0 it is 26, so not due. This holds for delays below 2^31 ticks. A counter equal to
// the deadline is not yet due.
bool IsMapRedrawDue() { return int32_t(mapRedrawDeadline - ReadTickCounter()) < 0; }

int FlushMapLayers() {
  const MapScreenLayers& layers = GetMapScreenLayers();
  // The map image goes first, since the layers copied after it lie on top of it.
  FlushDrawingLayer(layers.mapImage);
  FlushPositionMarker();
  FlushHeadingIndicator();
  FlushDrawingLayer(layers.scalePanel);
  MarkMapCanvasPending();
  return 1;
}

void FlushMapLayersNow() {
  FlushMapLayers();
  RecomposeCursorLayers();
}

void FlushIfRedrawDue() {
  if (IsMapRedrawDue()) FlushMapLayersNow();
}

void FlushMapLayersIfDue() {
  if (!IsMapCursorDrawn() || IsMapRedrawDue()) FlushMapLayersNow();
}

// The block for a busy render runs once per render, and its new deadline holds back the flush that
// would otherwise follow directly. A count of 0 still realigns the layers but copies nothing to
// the screen.
void ProgressMapDisplay(int16_t count) {
  const bool due = overlaysDirty != 0 || GetMapViewRecord(kPositionViewRecord).FollowState != kViewFollows ||
                   (GetMapRefresh() & (kMapRefreshZoomIn | kMapRefreshZoomOut)) != 0;
  if (mapRenderBusy) {
    MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
    // The stored point belongs to the previous image, so it is computed anew for the one being
    // rendered.
    const MapImagePoint p = GeoToScreen(position.Longitude, position.Latitude);
    position.X = p.x;
    position.Y = p.y;
    RecentreMapImage();
    UpdateVisibleWindow();
    PlaceMarkerLayers();
      mapRenderBusy = false;
    ScheduleMapRedraw(kMapRedrawDelay);
  }
  if (due && count > 0) FlushIfRedrawDue();
}

bool IsLastRenderComplete() {
  int32_t words[3];
  GetMapRedrawState(words);
  return words[2] == kRenderComplete;
}

bool IsTrackUpRender() {
  // In cursor mode it is the cursor record that follows, so any other state there means the map is
  // not in cursor mode.
  return ReadSetting(setting::MapOrientation) == kOrientationTrackUp &&
         GetMapViewRecord(kCursorViewRecord).FollowState != kViewFollows;
}

uint32_t TranslateMapKey(int16_t key, uint8_t merge) {
  switch (key) {
    case kKeyZoomIn:
      // Passes 0 whatever merge says, so a zoom key replaces the pending work even when the caller
      // asked for merging.
      SetMapRefreshWord(kMapRefreshZoomIn, 0);
      break;
    case kKeyZoomOut:
      SetMapRefreshWord(kMapRefreshZoomOut, 0);
      break;
    case kKeyEsc:
    case kKeyPage:
      if (MarkScreenOpen() == 0 && (!IsMapCursorSuspended() || IsMapCursorMode())) {
        SetViewRecordState(kCursorViewRecord, kViewNotInCursorMode);
        SetViewRecordState(kPositionViewRecord, kViewFollows);
        // Taken by value, which keeps the argument independent of the record being selected.
        PositionFix fix = GetMapViewRecord(kPositionViewRecord).Fix;
        SelectMapViewRecord(fix, kPositionViewRecord);
        ClearTaskEvent(9, 0x80);
        // The abort bit stops the cycle now running; the next one clears it on entry and finds the
        // position view bit still waiting.
        SetMapRefreshWord(kMapRefreshPositionView | kMapRefreshAbort, merge);
      } else {
        SetMapRefreshWord(kMapRefreshAbort, merge);
      }
      break;
    case kKeyMenu:
    case 9:
    case 12:
    case 13:
    case 17:
    case 18:
      SetMapRefreshWord(kMapRefreshAbort, merge);
      break;
    default:
      // Merged even when merge is 0, so a key without a meaning here does not discard pending
      // work.
      if (!IsCursorKey(key)) MergeMapRefresh(kMapRefreshOverlays);
      break;
  }
  return GetMapRefresh();
}

int16_t& MapPageKeyCode() {
  static int16_t code = 0;
  return code;
}

uint8_t& MarkScreenOpen() {
  static uint8_t open = 0;
  return open;
}

// Translates the stored key code and reads no new key itself. A stored -1 is not a cursor key, so
// it falls to the default case and adds the overlays bit.
uint32_t PollMapKeyRefresh() {
  MapIdleHook(0);
  const int16_t k = MapPageKeyCode();
  const uint32_t word = TranslateMapKey(k, 0);
  if ((word & kMapRefreshAbort) == 0 && k != kKeyEsc && k != kKeyMenu && !IsCursorKey(k)) SetLastKeyCode(-1);
  return word;
}

void InitMapDisplay() {
  ComputeViewAspect(viewAspect);
  MapRenderAborted() = 0;
  mapViewShown = false;
  mapRenderBusy = false;
  overlaysDirty = 1;
  ClearCursorDisplayWords();
  InitMapSpriteSurface();
  InitMapRedrawState();
  // The layers have to exist before the calls below that copy and place them.
  CreateMapScreenLayers();
  RefreshMapImageLayerCopy();
  // Makes the first cycle go through RebuildAroundViewRecord, which takes the start position as
  // long as mapViewShown is false.
  RequestMapRefresh(kMapRefreshViewRecord);
  UpdateVisibleWindow();
  ResetMapCursorInfo();
  GetDrawingState().textPosition = SurfacePoint{};
}

bool OpenStartupMapSet() {
  startupSetOpen = CreateMapSet(kStartupMapSet) != 0;
  // Runs whether or not the set opened, so the position state is initialised in both cases.
  InitMapPositionState();
  return startupSetOpen;
}

bool IsStartupMapSetOpen() { return startupSetOpen; }

void CloseStartupMapSet() { startupSetOpen = false; }

void ReloadMapSet() {
  // Once a view is shown this does nothing, which keeps a reload from replacing the view in use.
  if (mapViewShown || !startupSetOpen) return;
  EnsureMapSet(kStartupMapSet);
  RequestMapRefresh(kMapRefreshViewRecord);
}

void ShowMapAt(double longitude, double latitude) {
  const int32_t level = ReadSetting(setting::MapZoomLevel);
  CenterMapOn(longitude, latitude);
  ApplyZoomLevel();
  if (!mapViewShown) {
    // Zooming follows the first centring, so the position is centred once more at the final level.
    ZoomToLevel(int16_t(level));
    CenterMapOn(longitude, latitude);
  }
  ResetScaleDisplay();
  RenderMapImage(kMapRefreshOverlays);
  DrawScaleDisplay();
  ShowScalePanelByStrip(false);
  if (!mapViewShown) {
    ResetWaypointOverlay();
    ResetMapTop();
    SetProfileElevationRange(0, 0);
    // Set last, because both first-view tests above depend on it. From here on, cycles may move
    // the image instead of rendering it.
    mapViewShown = true;
  }
}

void ApplyZoomAndRender() {
  ApplyZoomLevel();
  RenderMapImage(kMapRefreshOverlays);
}

void RotateAndCenter(float heading, double longitude, double latitude) {
  CenterMapOn(longitude, latitude);
  // Read after centring, so that the rotation turns about the new centre.
  const MapImagePoint c = GetCenterScreenPoint();
  RotateMapView(heading, c.x, c.y);
  ResetScaleDisplay();
}

MapImagePoint GetScrollAheadPoint() {
  DrawingLayer layer;
  GetDrawingLayer(layer, GetMapScreenLayers().mapImage);
  int32_t x = layer.sourceX + (layer.right - layer.left) / 2;
  int32_t y = layer.sourceY + (layer.bottom - layer.top) / 2;
  // The free margin is the image size less the window size. With right - left = 239 and a limit of
  // 383, qx is (383 - 239) / 4 = 36, so a source x of 72 gives a centre of 191 and, after a move
  // right, 227 before alignment.
  const int32_t qx = ((layer.left - layer.right) + kMapRectRightLimit) / 4;
  const int32_t qy = ((layer.top - layer.bottom) + kMapRectBottomLimit) / 4;
  if ((layer.moveBits & kLayerMovedRight) != 0) x += qx;
  if ((layer.moveBits & kLayerMovedLeft) != 0) x -= qx;
  if ((layer.moveBits & kLayerMovedDown) != 0) y += qy;
  if ((layer.moveBits & kLayerMovedUp) != 0) y -= qy;
  x = (x & kLayerAlignMaskX) + 1;
  return {x, y};
}

void RunMapUpdate() {
  SetMapUpdateActive(true);
  ScheduleMapRedraw(kMapRedrawDelay);
  // The previous surface is remembered and put back below, so callers keep drawing where they did
  // before.
  const uint8_t surface = SetCurrentSurface(kSurfaceMapImage);
  UpdateCycle cycle;
  // Each early return inside Run comes back here, so the clean-up below also follows an aborted
  // cycle.
  cycle.Run();
  ClearMapRefresh(kMapRefreshOverlays | kMapRefreshFull);
  if (cycle.ranWork) FlushMapLayers();
  if (IsLastRenderComplete()) overlaysDirty = 0;
  SetCurrentSurface(surface);
  SetMapUpdateActive(false);
}

void ClearMapForNewScreen() {
  ClearScreenSurface();
  ClearCurrentSurface();
  RequestMapRefresh(kMapRefreshFull);
}

}  // namespace ostrel
