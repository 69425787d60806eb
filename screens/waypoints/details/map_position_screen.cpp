/*
 * Keeps one point or one route on the full-screen map and gives the shared map state back when it
 * ends. Both ways of building it start with Open, which notes the zoom level and orientation in
 * force, and go on to UseZoomLevel and CentreOn, which change them. After that, messages drive the
 * work: taps and cursor moves lead to CursorModeStep, keys to zooming, picking or leaving, and
 * drawing runs MapUpdate and then Present. The page key and ESC call LeaveCursorMode before
 * LeaveView, because LeaveView clears the mode flag that LeaveCursorMode tests. The destructor
 * leaves the view if that has not happened yet, then restores zoom and orientation.
 */
#include "screens/waypoints/details/map_position_screen.h"

#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapview/screen/hardware_keys.h"
#include "mapview/view/route_view.h"
#include "gis/job/job_state.h"
#include "mapdb/config/map/layer_record.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_mode.h"
#include "mapview/screen/map_marker.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/view/map_set.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_zoom.h"
#include "mapview/screen/map_present.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "screens/common/screen_messages.h"
#include "screens/common/screen_openers.h"
#include "screens/nav/map/map_cursor_info_panel.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/nav/map/map_pick_list_popup.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "ui/base/program_messages.h"
#include "mapview/screen/map_status.h"

namespace ostrel {
namespace {

// Shared by the strip and the cursor panel, so that the panel covers the strip exactly.
const gui::GuiRect kStripRect(0, 260, 239, 319);
constexpr uint16_t kStripStyle = 8;
constexpr double kPointScale = 500.0, kLayerScaleCap = 3000.0;
// The map key that returns the map to the present position.
constexpr int16_t kMapKeyLeaveCursor = 1;
constexpr uint8_t kLastSurface = 255;

}  // namespace

// Example: with level scales 100, 800 and 5000, a plain point has the target 500 and gets level 1.
// A layer whose level has the scale 8000 is capped to 3000 and gets level 2.
int16_t MapPositionScreen::ChooseZoomLevel(uint8_t layerFlag, int16_t layerIndex, int16_t savedLevel) {
  double target = kPointScale;
  if (layerFlag != 0) {
    const MapSet* set = CurrentMapSet();
    // Without a map set, or with an index outside 0 to LayerCount - 1, the target stays at 500 and
    // the layer flag has no effect.
    if (set != nullptr && set->Layers != nullptr && layerIndex >= 0 && layerIndex < set->LayerCount) {
      // The widest level at which the layer still shows for the detail.
      const int level = set->Layers[layerIndex].DrawLast[ReadMapDetail()];
      target = GetZoomScale(int16_t(level));
    }
    if (target > kLayerScaleCap) target = kLayerScaleCap;
  }
  const int16_t levels = GetMaxZoomLevel();
  // Runs upwards from 0, so the first hit is the lowest level that reaches the target; the count
  // itself is not a valid level.
  for (int16_t level = 0; level < levels; ++level)
    if (GetZoomScale(level) >= target) return level;
  return savedLevel;
}

MapPositionScreen::MapPositionScreen(const char* title, float latitude, float longitude, uint8_t cursorOrigin,
                                     uint8_t layerFlag, int16_t layerIndex)
    : BasicScreen(gui::kScreenRect, gui::kFrameNone),
      latitude_(latitude),
      longitude_(longitude),
      cursorOrigin_(cursorOrigin),
      layerFlag_(layerFlag),
      layerIndex_(layerIndex) {
  Open(title);
  UseZoomLevel(ChooseZoomLevel(layerFlag, layerIndex, savedZoom_));
  CentreOn(latitude, longitude);
  box_.Update(cursorOrigin_ != 0, latitude, longitude, false);
}

// Leaves zoom and centre alone: they depend on the fitted route, which MapPositionScreenForRoute
// works out afterwards.
MapPositionScreen::MapPositionScreen(const char* title, RouteTag) : BasicScreen(gui::kScreenRect, gui::kFrameNone) {
  route_ = 1;
  Open(title);
}

// Returns null only when memory runs out; a route that gives no fit still yields a screen, at the
// saved zoom level.
MapPositionScreen* MapPositionScreen::MapPositionScreenForRoute(const char* title, float length, int16_t route) {
  auto* screen = new (std::nothrow) MapPositionScreen(title, RouteTag{});
  if (screen == nullptr) return nullptr;
  screen->routeLength_ = length;
  // Open has already noted the user's orientation in savedOrientation_, so the destructor can
  // write it back after this change.
  if (screen->orientation_ != kOrientationNorthUp) {
    screen->orientation_ = kOrientationNorthUp;
    WriteSetting(setting::MapOrientation, kOrientationNorthUp);
  }
  double latitude = 0, longitude = 0;
  const int16_t fit = ComputeRouteViewCenter(route, latitude, longitude);
  // The level is reckoned at the route's latitude, where the map keeps its
  // pixels square: the view goes there before it zooms.
  if (fit > 0) CenterMapOn(longitude * kRadToDeg, latitude * kRadToDeg);
  // The fit counts from 1 and levels count from 0: a fit of 5 means level 4, and 0 or less means
  // no fit.
  screen->UseZoomLevel(fit > 0 ? int16_t(fit - 1) : screen->savedZoom_);
  screen->latitude_ = float(latitude);
  screen->longitude_ = float(longitude);
  screen->CentreOn(latitude, longitude);
  screen->box_.ShowDistance(length);
  return screen;
}

// Must run before UseZoomLevel and before any change of orientation, since the saved values are
// read from the settings here and would otherwise hold the screen's own.
void MapPositionScreen::Open(const char* title) {
  title_ = title != nullptr ? title : "";
  box_.Init(kStripRect, kStripStyle, this, title_.c_str());
  stripShown_ = ReadSetting(setting::MapDataStripShown) == 1 ? 1 : 0;
  MarkScreenOpen() = 1;
  MapScreenActive() = 1;
  cursorMoved_ = 0;
  // A suspended cursor makes the first MapUpdate show it and enter cursor mode afresh.
  SuspendMapCursor();
  // Drawn anew also when the point or route keeps the map's level.
  ClearMapForNewScreen();
  savedZoom_ = zoom_ = ReadSetting(setting::MapZoomLevel);
  savedOrientation_ = orientation_ = ReadSetting(setting::MapOrientation);
}

// The setting is written in each case, but the map is zoomed and fully redrawn only for a level
// other than the saved one.
void MapPositionScreen::UseZoomLevel(int16_t level) {
  zoom_ = level;
  WriteSetting(setting::MapZoomLevel, level);
  ClearMapRefresh(kMapRefreshPositionView);
  if (level != savedZoom_) {
    ZoomToLevel(level);
    RequestMapRefresh(kMapRefreshFull);
  }
}

void MapPositionScreen::CentreOn(double latitude, double longitude) {
  savedView_ = GetMapViewRecord(kCursorViewRecord);
  // Starts from the existing fix so that its other fields keep their values; only the place is
  // replaced.
  PositionFix fix = savedView_.Fix;
  fix.latitude = latitude;
  fix.longitude = longitude;
  // Bearing and distance to the cursor are measured from the point.
  SetMapCenter(latitude, longitude);
  SelectMapViewRecord(fix, kCursorViewRecord);
  RequestMapRefresh(kMapRefreshViewRecord);
  if (stripShown_ != 0) RequestMapRefresh(kMapRefreshNoCursorInfo);
}

MapPositionScreen::~MapPositionScreen() {
  // Every way of closing the screen (the data collection key, a language
  // change rebuilding the screens) gives the map its position view back.
  if (left_ == 0) LeaveView();
  // The setting is read again because the level may have changed without zoom_ following. If the
  // saved level is 6 and either value says 9, the map goes back to 6.
  const int16_t zoomNow = ReadSetting(setting::MapZoomLevel);
  const bool zoomChanged = zoom_ != savedZoom_ || zoomNow != savedZoom_;
  if (zoomChanged) {
    ZoomToLevel(savedZoom_);
    WriteSetting(setting::MapZoomLevel, savedZoom_);
  }
  // Compares the setting itself, not orientation_, so a change made elsewhere while the screen was
  // open is undone too.
  const bool orientationChanged = ReadSetting(setting::MapOrientation) != savedOrientation_;
  if (orientationChanged) WriteSetting(setting::MapOrientation, savedOrientation_);
  if (zoomChanged || orientationChanged) RequestMapRefresh(kMapRefreshFull);
}

// ---- Cursor mode and the map view -----------------------------------------------

void MapPositionScreen::CursorModeStep() {
  // The first call falls through to enter the mode and create the panel; later calls only refresh
  // it. If the panel could not be allocated, the next call falls through again and retries.
  if (MapPageCursorMode() != 0 && cursorPanel_ != nullptr) {
    if (stripShown_ != 0) {
      cursorPanel_->UpdateTexts();
      cursorPanel_->Redraw();
    }
    MapUpdate();
    Present();
    return;
  }
  MapPageCursorMode() = 1;
  if (cursorPanel_ == nullptr) {
    cursorPanel_ = new (std::nothrow) MapCursorInfoPanel(kStripRect, 1);
    if (cursorPanel_ != nullptr) Add(cursorPanel_, true);
  }
  Present();
}

void MapPositionScreen::LeaveCursorMode() {
  if (MapPageCursorMode() == 0) return;
  // The place only: the view keeps its state, so that leaving the map
  // position view finds the map in cursor mode and takes it back to the
  // present position.
  CopyViewPosition(GetMapViewRecord(kCursorViewRecord), savedView_);
  MapPageCursorMode() = 0;
}

void MapPositionScreen::LeaveView() {
  // Set first, so that the destructor does not leave the view a second time.
  left_ = 1;
  MarkScreenOpen() = 0;
  if (cursorPanel_ != nullptr) {
    gui::GuiWidget* panel = cursorPanel_;
    // Cleared before the removal, so that code reached from Remove that tests the member finds no
    // panel.
    cursorPanel_ = nullptr;
    Remove(panel, false);
    delete panel;
  }
  TranslateMapKey(kMapKeyLeaveCursor, 0);
  MapScreenActive() = 0;
  MapPageCursorMode() = 0;
  SuspendMapCursor();
  HideMapCursor();
}

void MapPositionScreen::MapUpdate() {
  if (!IsMapViewShown()) {
    Present();
    DrawLoadingBanner();
  }
  // Nothing below may run without an open map set or while the screen is inactive; callers that
  // need an update set MapScreenActive first.
  if (!IsStartupMapSetOpen() || MapScreenActive() == 0) return;
  if (!IsMapCursorShown() || IsMapCursorSuspended()) {
    ShowMapCursor();
    EnterMapCursorMode();
    ResumeMapCursor();
  }
  RunMapUpdate();
}

void MapPositionScreen::Present() {
  if (!IsVisible()) return;
  MarkMapCanvasPending();
  PresentMapScreen(this, kLastSurface);
}

void MapPositionScreen::Draw() {
  if (!IsVisible()) return;
  if (stripShown_ != 0) {
    // The inner block ends the draw scope before the map is updated and presented.
    gui::GuiDrawScope scope(this);
    if (scope) BasicScreen::Draw();
  }
  MapUpdate();
  Present();
}

void MapPositionScreen::EnterPressed() {
  FeatureEntry* feature = nullptr;
  {
    // The lock covers only the copying of the pointer and is released before a screen opens. A
    // picked feature takes precedence over the pick list.
    JobModelGuard lock;
    feature = GetJobState().pickedFeature;
  }
  if (feature != nullptr) {
    OpenScreen(NewFeatureLoggingScreen(feature));
    return;
  }
  if (CountMapSelections() > 0) OpenScreen(new (std::nothrow) MapPickListPopup());
}

// ---- Messages --------------------------------------------------------------------

int MapPositionScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgPeriodic:
      if (stripShown_ != 0) RequestMapRefresh(kMapRefreshNoCursorInfo);
      RequestMapRefresh(kMapRefreshOverlays);
      Draw();
      if (MapPageCursorMode() != 0 && cursorPanel_ != nullptr && stripShown_ != 0) cursorPanel_->Redraw();
      Present();
      return 0;
    case gui::kMsgPointerDown:
      // Without an active map the tap goes to the base class instead of moving the cursor.
      if (!IsStartupMapSetOpen() || MapScreenActive() == 0) break;
      SetMapCursorPosition(message.point.x, message.point.y);
      cursorMoved_ = 1;
      UpdateMapCursorInfo();
      RecomposeCursorLayers();
      RefreshCursorLayers();
      CursorModeStep();
      return 0;
    case gui::kMsgMapCursor:
      cursorMoved_ = 1;
      UpdateMapCursorInfo();
      CursorModeStep();
      return 0;
    case gui::kMsgFocusGained: {
      // Set before the rest, because MapUpdate returns early while the screen is inactive.
      MapScreenActive() = 1;
      const int result = BasicScreen::Message(message);
      MapUpdate();
      Present();
      return result;
    }
    case gui::kMsgFocusLost:
      MapScreenActive() = 0;
      SuspendMapCursor();
      HideMapCursor();
      break;
    case gui::kMsgKeyDown:
      // Typed characters go to the base class, so that one is not mistaken for a hardware key.
      if (gui::IsTypedCharacter(message)) break;
      switch (message.parameter) {
        case gui::kKeyZoomIn:
        case gui::kKeyZoomOut:
          TranslateMapKey(int16_t(message.parameter), 1);
          MapUpdate();
          // Read back from the map, which decides the level reached; the destructor compares it
          // with savedZoom_.
          zoom_ = GetZoomLevel();
          Present();
          return 0;
        case gui::kKeyEnter:
          EnterPressed();
          return 0;
        case gui::kKeyMark:
          OpenScreen(WaypointMarkScreen::ForMarkKey(true));
          return 0;
        case gui::kKeyMenu:
          OpenScreen(new (std::nothrow) ContextMenu(kMenuMapPosition));
          return 0;
        case gui::kKeyLog: {
          // The destructor gives the map its position view back.
          Destroy();
          // The top window is looked up only after Destroy, so the key goes to the window beneath.
          // No member is used from here on.
          gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
          if (desktop != nullptr && desktop->TopWindow() != nullptr) PressDataCollectionKey(desktop->TopWindow());
          return 0;
        }
        case gui::kKeyPage:
          MapScreenActive() = 1;
          // The view is given up before the base class acts on the page key.
          LeaveCursorMode();
          LeaveView();
          return BasicScreen::Message(message);
        case gui::kKeyEsc:
          MapScreenActive() = 0;
          LeaveCursorMode();
          LeaveView();
          // The window beneath hears it once this screen is gone.
          Destroy();
          DeliverToTopWindow(gui::GuiMessage(kMsgWaypointStored, gui::kKeyEsc));
          return 0;
        default:
          HandleHardwareKey(message);
          break;
      }
      break;
    default:
      break;
  }
  return BasicScreen::Message(message);
}

}  // namespace ostrel
